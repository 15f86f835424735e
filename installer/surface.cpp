#include "installer/surface.h"

void Picture::InitPicture() {}

void Picture::DestroyPicture() {}

int Picture::CreateBlankPicture(int, int) { return 0; }

int Picture::ReleasePicture() { return 0; }

int Surface::CreateSurface(int, int, int) { return 0; }

void Surface::DestroySurface() {}

void TextStyleRecord::InitTextDefaults() {}

void SetCompressedPictureSwitch(int, const char*, const char*, int) {}
