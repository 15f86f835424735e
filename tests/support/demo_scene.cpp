/*
 * Works out in integer arithmetic the colour that a demo frame should show at a pixel, and
 * compares whole frames with it. Loading comes first: it decodes the pictures, then derives the
 * tile's copy, the empty text layer and the unturned star from them. DemoSceneAt composes one
 * pixel from back to front out of that set, and DemoSceneDifferences calls it for each pixel of
 * the frame. Pixels with alpha end in AlphaKernelOver, whose formula depends on the column and on
 * the ends of the drawn row, so callers pass the layer's edges along with the pixel.
 */
#include "tests/support/demo_scene.h"

#include <algorithm>
#include <utility>

#include "graphics/image_decode.h"
#include "tests/support/demo_project.h"
#include "tests/support/game_pictures.h"
#include "tests/graphics/resample_reference.h"
#include "tests/support/glyph_reference.h"

namespace {

// The right and bottom edges are excluded: x 10 with width 4 covers columns 10 to 13.
bool Inside(const DemoLayer& l, int x, int y) { return x >= l.x && y >= l.y && x < l.x + l.width && y < l.y + l.height; }

// Adding 1 to the alpha makes 255 give exactly s. Alpha 0 is not quite neutral, because the shift
// rounds down: d 200 and s 100 give 200 + (-100 >> 8) = 199.
int AlphaSingle(int d, int s, int a) { return d + (((s - d) * (a + 1)) >> 8); }
int AlphaPaired(int d, int s, int a, int red)
{
    // Each product is cut to a whole number before the sum, and red takes part in both weights: s
    // 255 with alpha 128 over d 0 gives 127 when red is 0, but 128 when red is 255.
    return std::min(255, s * (256 * a + red) / 65536 + d * (256 * (255 - a) + red) / 65536);
}

}  // namespace

SceneColour AlphaKernelOver(SceneColour d, const uint8_t* s, int x, int left, int right)
{
    // An even column pairs with its right neighbour, an odd one with its left, and the partner
    // must lie in the row too. For columns 3 to 7 (left 3, right 8), 3 is single while 4-5 and 6-7
    // are pairs.
    const bool paired = x % 2 == 0 ? x + 1 < right : x - 1 >= left;
    if (!paired) return {AlphaSingle(d.b, s[0], s[3]), AlphaSingle(d.g, s[1], s[3]), AlphaSingle(d.r, s[2], s[3])};
    return {AlphaPaired(d.b, s[0], s[3], s[2]), AlphaPaired(d.g, s[1], s[3], s[2]), AlphaPaired(d.r, s[2], s[3], s[2])};
}

namespace {

// The picture's pixel at (px, py) drawn over d at canvas column x: copied without an alpha flag.
SceneColour Draw(SceneColour d, const LayerRecord& picture, int px, int py, int x, int left, int right)
{
    const uint8_t* s = PictureBytes(picture, px, py);
    if (!picture.hasAlpha) return {s[0], s[1], s[2]};
    return AlphaKernelOver(d, s, x, left, right);
}

// A child of the group at group coordinates (gx, gy).
SceneColour DrawChild(SceneColour d, const LayerRecord& picture, const DemoLayer& l, int gx, int gy)
{
    if (!Inside(l, gx, gy)) return d;
    // Group coordinates serve as the canvas columns here, so pairs are counted from the group's
    // left edge and not from the frame's.
    return Draw(d, picture, gx - l.x, gy - l.y, gx, l.x, l.x + l.width);
}

// The text layer's pixel at group coordinates (gx, gy) drawn over d.
SceneColour DrawText(SceneColour d, const std::vector<uint8_t>& text, int gx, int gy)
{
    const DemoLayer& l = DEMO_GROUP_TEXT;
    if (!Inside(l, gx, gy)) return d;
    const uint8_t* s = text.data() + (size_t(gy - l.y) * size_t(l.width) + size_t(gx - l.x)) * 4;
    return AlphaKernelOver(d, s, gx, l.x, l.x + l.width);
}

// A picture of w x h holding `pixels` (w x h x 4 bytes), with the alpha flag.
void SetPicture(LayerRecord* picture, int32_t w, int32_t h, const std::vector<uint8_t>& pixels, uint8_t hasAlpha)
{
    picture->width = w;
    picture->height = h;
    picture->hasAlpha = hasAlpha;
    AllocLayerPixels(picture->pixels, w, h, nullptr);
    // The byte count comes from w and h, so `pixels` must hold at least that many bytes.
    std::copy(pixels.begin(), pixels.begin() + std::ptrdiff_t(size_t(w) * size_t(h) * 4), picture->pixels.get());
}

std::vector<uint8_t> AllBytes(const LayerRecord& picture)
{
    const uint8_t* p = picture.pixels.get();
    return std::vector<uint8_t>(p, p + PixelBufferBytes(picture.width, picture.height));
}

}  // namespace

void TurnDemoStar(DemoScenePictures* pictures, int32_t angle)
{
    const LayerRecord& star = pictures->star;
    // Turning starts from `star` and not from the last result, so angles do not add up: 90
    // followed by 180 shows the star at 180. After a change to `star`, this must run again before
    // the scene shows it.
    const std::vector<uint8_t> turned = rs::Rotate(AllBytes(star), star.width, star.height, angle,
                                                   std::vector<uint8_t>(size_t(star.width) * size_t(star.height) * 4, 0), true);
    // Multiples of 180 keep the star's own flag; other angles, such as 90 or -90, set it.
    SetPicture(&pictures->turnedStar, star.width, star.height, turned, angle % 180 != 0 ? 1 : star.hasAlpha);
}

std::vector<uint8_t> DemoSceneText(int shown)
{
    const int width = DEMO_GROUP_TEXT.width, height = DEMO_GROUP_TEXT.height, size = 20;
    std::vector<uint8_t> image(size_t(width) * size_t(height) * 4);
    // Only the colour bytes are set; the vector's zero fill leaves alpha at 0.
    for (size_t i = 0; i < image.size(); i += 4) image[i] = image[i + 1] = image[i + 2] = 0x80;
    if (shown <= 0) return image;
    const SlotFace face = DefaultSlotFace();
    int pen = 0;
    for (int c = 0; c < shown; c++) {
        // A character takes two bytes of the message, so character 3 is bytes 6 and 7; `shown`
        // must not exceed the characters the message holds.
        const SmoothCell cell = DrawSmoothCell(face, std::string_view(DEMO_MESSAGE + 2 * c, 2), size);
        for (int j = 0; j < size; j++)
            for (int i = 0; i < size; i++) {
                uint8_t* p = image.data() + (size_t(j) * size_t(width) + size_t(pen + i)) * 4;
                // The whole cell is written, even where coverage is 0, so a cell replaces what an
                // earlier one left there. With an advance of 18, the second cell overwrites
                // columns 18 and 19 of the first.
                p[0] = p[1] = p[2] = 255;
                p[3] = cell.alpha[size_t(j) * size_t(size) + size_t(i)];
            }
        pen += cell.advance;
    }
    return image;
}

DemoScenePictures::~DemoScenePictures()
{
    // A picture added to the struct must be added to this list as well.
    for (LayerRecord* r : {&background, &star, &tile, &glow, &sprite, &tileCopy, &turnedStar}) FreeGifFrames(r);
}

std::string LoadDemoScenePictures(GameFolder& folder, DemoScenePictures* pictures)
{
    const std::pair<const DemoLayer*, LayerRecord*> all[] = {{&DEMO_BACKGROUND, &pictures->background},
                                                             {&DEMO_GROUP_STAR, &pictures->star},
                                                             {&DEMO_GROUP_TILE, &pictures->tile},
                                                             {&DEMO_GLOW, &pictures->glow},
                                                             {&DEMO_SPRITE, &pictures->sprite}};
    // The first failure ends the load, before the derived pictures are made.
    for (const auto& [l, image] : all) {
        if (LoadGamePicture(folder, l->file, image) != 0) return std::string(l->file) + " does not load";
        // DemoSceneAt checks coordinates against the DEMO_ sizes and then reads the picture there,
        // so a smaller picture would be read outside its pixels.
        if (image->width != l->width || image->height != l->height)
            return std::string(l->file) + " loads at " + std::to_string(image->width) + " x " +
                   std::to_string(image->height);
    }
    pictures->text = DemoSceneText(0);
    const LayerRecord& tile = pictures->tile;
    const int32_t w = DEMO_TILE_COPY.width, h = DEMO_TILE_COPY.height;
    // The source rectangle names the tile's last column and row, not one past them. The copy is
    // made once and does not follow later changes to the tile.
    SetPicture(&pictures->tileCopy, w, h,
               rs::Taps(AllBytes(tile), tile.width, tile.height, {0, 0, tile.width - 1, tile.height - 1}, w, h,
                        std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 0), false),
               tile.hasAlpha);
    TurnDemoStar(pictures, 0);
    return "";
}

SceneColour DemoSceneAt(const DemoScenePictures& pictures, int x, int y, int spriteX)
{
    const uint8_t* bg = PictureBytes(pictures.background, x, y);
    SceneColour d{bg[0], bg[1], bg[2]};
    if (Inside(DEMO_GROUP, x, y)) {
        const int gx = x - DEMO_GROUP.x, gy = y - DEMO_GROUP.y;
        // Starting from black instead of d drops the background, so it does not show through
        // transparent parts of the group.
        d = DrawChild({}, pictures.turnedStar, DEMO_GROUP_STAR, gx, gy);
        d = DrawChild(d, pictures.tile, DEMO_GROUP_TILE, gx, gy);
        d = DrawText(d, pictures.text, gx, gy);
    }
    if (Inside(DEMO_GLOW, x, y)) {
        const uint8_t* s = PictureBytes(pictures.glow, x - DEMO_GLOW.x, y - DEMO_GLOW.y);
        // Sums stop at 255, so 200 + 100 gives 255; the glow's alpha byte is not used.
        d = {std::min(255, d.b + s[0]), std::min(255, d.g + s[1]), std::min(255, d.r + s[2])};
    }
    DemoLayer sprite = DEMO_SPRITE;
    sprite.x = spriteX;
    // Pairs follow the frame's columns, so an odd spriteX makes the sprite's first column a single
    // pixel.
    if (Inside(sprite, x, y))
        d = Draw(d, pictures.sprite, x - spriteX, y - sprite.y, x, spriteX, spriteX + sprite.width);
    if (Inside(DEMO_TILE_COPY, x, y))
        d = Draw(d, pictures.tileCopy, x - DEMO_TILE_COPY.x, y - DEMO_TILE_COPY.y, x, DEMO_TILE_COPY.x,
                 DEMO_TILE_COPY.x + DEMO_TILE_COPY.width);
    return d;
}

std::string DemoSceneDifferences(const DemoScenePictures& pictures, int spriteX,
                                 const std::function<SceneColour(int x, int y)>& shown)
{
    std::string first;
    int wrong = 0;
    for (int y = 0; y < DEMO_HEIGHT; y++)
        for (int x = 0; x < DEMO_WIDTH; x++) {
            const SceneColour want = DemoSceneAt(pictures, x, y, spriteX), got = shown(x, y);
            if (got == want) continue;
            // All differences are counted, but only the first five, row by row from the top, are
            // described.
            if (++wrong <= 5)
                first += "\n(" + std::to_string(x) + ", " + std::to_string(y) + ") shows B G R " +
                         std::to_string(got.b) + " " + std::to_string(got.g) + " " + std::to_string(got.r) +
                         ", the scene " + std::to_string(want.b) + " " + std::to_string(want.g) + " " +
                         std::to_string(want.r);
        }
    if (wrong == 0) return "";
    return std::to_string(wrong) + " pixels differ from the scene with the sprite at x " + std::to_string(spriteX) +
           first;
}
