// Shared by the tests of the fonts and the dialogs: UTF-8 texts in a file compiled to code page 932, the
// Japanese face, and a fixture that gives FreeType's and fontconfig's memory back after each test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/fonts.h"

// This test program is compiled to code page 932; texts for the fonts are written as UTF-8 literals.
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The user-interface face, or 0 when this machine has none with Japanese glyphs.
inline int JapaneseFace()
{
    int face = FontUiFace();
    if (face == 0 || !FontHasGlyph(face, 0x7D42) || !FontHasGlyph(face, 0x30A8) || !FontHasGlyph(face, 0x3042))
        return 0;
    return face;
}

class FontsTest : public ::testing::Test {
protected:
    void TearDown() override { FontsClose(); }
};
