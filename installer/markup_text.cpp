// Text boxes drawn on the surface: the layout's sink that restores the box from its background picture,
// draws each run with the surface's font and presents the box.
#include "installer/markup_text.h"

namespace {

void RestoreBox(void* ctx, int x, int y, int w, int h)
{
    const TextBox& box = *static_cast<const TextBox*>(ctx);
    if (box.background) box.background->BlitPictureToSurface(*box.surface, x, y, w, h, x, y);
}

void DrawBoxRun(void* ctx, const MarkupRun& run)
{
    Surface& s = *static_cast<const TextBox*>(ctx)->surface;
    s.SetSurfaceTextColor(run.colour);
    s.SetSurfaceFontSize(run.charWidth, run.charHeight);
    s.SetSurfaceItalic(run.italic);
    s.DrawTextRun(run.x, run.y, run.bytes, run.length, run.bold);
}

void PresentBox(void* ctx, int x, int y, int w, int h)
{
    static_cast<const TextBox*>(ctx)->surface->PresentSurfaceRect(x, y, w, h);
}

}  // namespace

void TextBox::InitTextBox(Surface& target, const Picture& backgroundPicture, int bx, int by, int bw, int bh)
{
    *this = TextBox{};
    surface = &target;
    background = &backgroundPicture;
    x = bx;
    y = by;
    width = bw;
    height = bh;
}

void TextBox::SetTextBoxHanging(int flag) { hanging = flag; }

int TextBox::RenderMarkupText(const char* text, int bold, int restore)
{
    if (!surface) return 0;
    MarkupSink sink{RestoreBox, DrawBoxRun, PresentBox, this};
    int result = LayoutMarkupText(*this, text, bold, restore, sink);
    surface->SetSurfaceItalic(0);
    return result;
}

int TextBox::DrawTextBox(const char* text) { return RenderMarkupText(text, 1, 1); }
