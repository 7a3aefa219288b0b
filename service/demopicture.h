#pragma once

#include <QImage>

// A made-up landscape (sky, sun, hills), different for every variant, so that the demo albums and
// the promotion banner have pictures without any picture files in the sources.
QImage MakeDemoPicture(int width, int height, int variant);
