// The installer's small heap string, used to test and convert numeric tokens.
#pragma once

class StringClass {
public:
    char* data = nullptr;  // zero-filled with one spare byte for the terminator
    int length = 0;        // bytes
    int count = 0;         // characters, a double-byte character counted once

    StringClass();
    explicit StringClass(const char* s);
    virtual ~StringClass();
    StringClass(const StringClass&) = delete;
    StringClass& operator=(const StringClass&) = delete;

    // 1, or 0 when memory runs out (the string is then empty).
    int Assign(const char* s);
    void Clear();
    // Room for n bytes of text; the text is kept. 1 or 0.
    int Reserve(int n);
    void UpdateCounts();
    // Not empty, and every byte a decimal digit, except that the first may be '-' ("-" alone counts).
    bool IsInteger() const;
    // The decimal value by the atoi rules (leading blanks, an optional sign, the leading digits), held at
    // INT_MIN and INT_MAX when the digits go beyond them; 0 for an empty text.
    int ToInt() const;
    // 0 at the terminator, 1 a single-byte character, 2 the lead and 3 the trail byte of a double-byte
    // character, 255 outside the text.
    int CharKindAt(int i) const;
};
