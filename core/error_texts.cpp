// The built-in error texts, written in UTF-8 and compiled to code page 932 bytes. They take
// precedence over the game's ovbin\ove.obn.
#include "core/errors.h"

namespace {

// Error 100000, shown by the "/info" switch: the libraries that the program links, each with its
// copyright holder and licence; the full notices ship beside the program. It fits the report's 1023
// bytes in Shift-JIS (a test checks).
const char LICENSE_TEXT[] =
    "■ライセンスについて\n"
    "\n"
    "本ソフトウェアは以下のライブラリを使用しています。"
    "各ライセンスの全文は、プログラムと同じフォルダにある LICENSES-THIRD-PARTY.txt に記載しています。\n"
    "\n"
    "・zlib\n"
    "Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler\n"
    "zlib License\n"
    "\n"
    "・libpng\n"
    "Copyright (c) 1995-2022 The PNG Reference Library Authors\n"
    "PNG Reference Library License version 2\n"
    "\n"
    "・libjpeg-turbo\n"
    "This software is based in part on the work of the Independent JPEG Group.\n"
    "Copyright (C) 1991-2020 Thomas G. Lane, Guido Vollbeding (IJG License)\n"
    "Copyright (C) 2009-2023 D. R. Commander (BSD License, zlib License)\n"
    "\n"
    "・Ogg Vorbis (libogg, libvorbis)\n"
    "Copyright (c) 2002-2020 Xiph.org Foundation\n"
    "BSD License\n"
    "\n"
    "・SDL2\n"
    "Copyright (C) 1997-2023 Sam Lantinga\n"
    "zlib License\n"
    "\n"
    "・FreeType\n"
    "Portions of this software are copyright (C) 2022 The FreeType Project (www.freetype.org). "
    "All rights reserved.\n"
    "FreeType License (FTL)\n"
    "\n"
    "・fontconfig\n"
    "Copyright (C) 2000-2007 Keith Packard and others\n"
    "MIT-style License"
#if ORVANE_MOVIES
    "\n\n"
    "・FFmpeg\n"
    "(C) the FFmpeg developers\n"
    "GPL version 2 or later"
#endif
    ;

struct BuiltInText {
    int32_t code;
    const char* text;
};

const BuiltInText BUILT_IN_TEXTS[] = {
    {100000, LICENSE_TEXT},
    {100010, "メモリ不足です。"},
    {104010, "[%s]ファイルを\n読み込めませんでした。"},
    {104030, "メモリ不足のため[%s]ファイルを\n読み込めませんでした。"},
    {104060, "[%s]ファイルが\n存在しません。"},
    {104100, "パックファイル中に破損ファイルが見つかりました。\n\nPacFile = %s\nFile = %s"},
    {104110, "フォルダの数が多すぎます。"},
    {104111, "フォルダの階層が深すぎます。"},
    {104120, "パックファイル仕様が現在の仕様と一致しません。\n\n[%s]"},
    {104130, "パックファイルを同時に扱えるのは %d 個までです。"},
    {104140, "パックファイル内に含まれるファイルが、合計 %d 個を超えました。"},
    {104150, "パックファイル内のファイル\n[%s]が\n重複しています。"},
    {106010, "メモリ不足により\n[%s]ファイルを展開出来ませんでした。"},
    {900040, "[内部エラー]\n\nバッファ不足により\n[%s]ファイルを展開出来ませんでした。"},
    {901040, "[内部エラー]\n\nパックファイル[%s]が\nオープンできませんでした。"},
};

}  // namespace

const char* const INTERNAL_ERROR_TEXT =
    "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。";

const char* const ERROR_LOCATION_PREFIX = "[対象ファイル]\n%s\n\n[場所]\n%d 行目\n\n[内容]\n\n";

const char* BuiltInErrorText(int32_t code)
{
    for (const BuiltInText& t : BUILT_IN_TEXTS)
        if (t.code == code) return t.text;
    return nullptr;
}
