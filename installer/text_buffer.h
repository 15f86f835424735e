// A text file held in memory and the script tokenizer that cuts it into tokens. The installer script and
// the installation record are read with it; the record is also built and written with it.
#pragma once

class TextBuffer {
public:
    int owns = 0;          // the buffer belongs to this object
    int atEnd = 0;         // 1 once the reader met the end of the text
    int line = 1;          // line counter
    char* data = nullptr;  // always followed by one zero byte that `size` does not count
    int pos = 0;           // read or write position
    int size = 0;          // bytes of text, or the capacity of a write buffer

    TextBuffer();
    ~TextBuffer();
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    void InitTextBuffer();
    void FreeTextBuffer();
    void ResetTextBuffer();
    // An empty write buffer of n bytes; 0 while the buffer owns data.
    int AllocTextBuffer(int n);
    // Reads a whole file (a logical path); 1, or 0 when it cannot be opened or read (the buffer then owns
    // nothing).
    int LoadTextFile(const char* path);
    // Writes the first min(size, pos) bytes; 1, or 0 when the file cannot be written.
    int SaveTextFile(const char* path);
    // Copies the bytes of s to the write position and advances it; the buffer grows as needed.
    // 1, or 0 when memory runs out.
    int AppendText(const char* s);
    // The next token into dst, at most maxLen - 1 bytes and a terminator; returns dst.
    char* ReadToken(char* dst, int maxLen);
    char* NextToken(char* dst, int maxLen) { return ReadToken(dst, maxLen); }
    int IsAtEnd() const { return atEnd; }

private:
    int GrowTo(long long needed);
    int ReadQuoted(char* dst, int len, int limit);
    void SkipLineComment();
    void SkipBlockComment();
};
