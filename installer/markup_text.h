// Markup text: Shift-JIS text with "@" codes laid out in a box and drawn on the surface. The layout hands
// what it does to a sink (the restore copy, each run, the final present rectangle): the surface's own sink
// draws, a test's sink records.
#pragma once
#include <cstdint>

#include "installer/surface.h"

constexpr int MARKUP_RUN_SIZE = 1000;  // a run's buffer, its terminator included

// One run as the layout draws it: its bytes with the font, colour and style it started with.
struct MarkupRun {
    int x, y;
    const char* bytes;
    int length;
    int charWidth, charHeight;  // the font size set for the run
    int advance;                // the run's width in the layout
    int bold, italic;
    uint32_t colour;
};

struct MarkupSink {
    void (*restore)(void* ctx, int x, int y, int w, int h);
    void (*drawRun)(void* ctx, const MarkupRun& run);
    void (*present)(void* ctx, int x, int y, int w, int h);
    void* ctx;
};

struct TextBox {
    Surface* surface = nullptr;
    const Picture* background = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t hanging = 1;
    int32_t charWidth = 10;
    int32_t charHeight = 20;
    int32_t lineGap = 5;
    uint32_t colour = 0xFFFFFF;
    int32_t reserved[3] = {};

    void InitTextBox(Surface& target, const Picture& backgroundPicture, int bx, int by, int bw, int bh);
    void SetTextBoxHanging(int flag);
    // Lays out and draws the text; 1 when the whole text was laid out, 0 when the box was full first.
    int RenderMarkupText(const char* text, int bold, int restore);
    // RenderMarkupText with bold and restore on.
    int DrawTextBox(const char* text);
};

// The layout of RenderMarkupText, handed to a sink.
int LayoutMarkupText(const TextBox& box, const char* text, int bold, int restore, const MarkupSink& sink);
