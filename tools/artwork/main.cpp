// Draws the artwork of the desktop client: button images, cell backgrounds, placeholders, the logo, the
// introduction picture, tree images, the frames of the busy animation and the program's icon. Every
// picture is drawn in code so that it can be drawn again; tools/make-artwork runs this program and
// assembles the frames.
//
//   make-artwork <resources folder> <frames folder>
//
// Key colours: a picture that the program shows with one colour replaced is drawn on the button face
// colour first, antialiased, and only then are the pixels of exactly that colour turned into the key
// colour. Edges therefore blend into the colour the picture will finally sit on, and no icon may use
// the face colour itself (nor the key colour) inside.

#include <cmath>
#include <cstdio>
#include <functional>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include "appicon.h"

using namespace Qt::StringLiterals;

namespace {

// The button face colour of the desktop's default style.
const QColor kFace(239, 239, 239);
// The key colours that the panes replace when they show a picture. SaveKeyed turns the face colour
// into one of these after drawing, so none may appear inside a drawing keyed on it.
const QColor kKeyRed(255, 0, 0);
const QColor kKeyBlue(0, 0, 255);
const QColor kKeyWhite(255, 255, 255);
const QColor kKeyBlack(0, 0, 0);
// The logo's own key. main replaces the logo's face colour with it before the logo is reduced to a
// palette.
const QColor kLogoKey(192, 220, 192);

// The flat colours every picture shares.
const QColor kBlue(47, 111, 208);
const QColor kDeepBlue(31, 79, 154);
const QColor kGreen(46, 158, 79);
const QColor kRedInk(214, 69, 65);
const QColor kOrange(243, 156, 18);
const QColor kYellow(244, 197, 66);
const QColor kPurple(142, 91, 181);
const QColor kSlate(52, 73, 94);
const QColor kGrey(127, 140, 141);
const QColor kPaper(251, 251, 250);
const QColor kSky(133, 193, 233);

// Root of the resources folder, from the first argument. Save writes beneath its bitmaps folder,
// which main creates before any picture is saved.
QString g_out;
// Each failed write or colour check adds one here, and main exits with 1 when it is not zero. A
// failure therefore never stops the remaining pictures from being drawn.
int g_failures = 0;

using Draw = std::function<void(QPainter&)>;

// Draws on an opaque 32-bit image that is first filled with `background`. Every pixel the drawing
// leaves untouched is exactly that colour, which is what Replace and Count rely on. The painter is
// ended before the image is returned.
QImage Paint(int width, int height, QColor background, const Draw& draw)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter);
    painter.end();
    return image;
}

// Compares only the red, green and blue bytes, ignoring alpha, and writes `to` whole. Only exact
// matches change, so an antialiased edge pixel that is partly face colour keeps its blended value.
void Replace(QImage& image, QColor from, QColor to)
{
    const QRgb a = from.rgb();
    const QRgb b = to.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == (a & 0xFFFFFF)) {
                line[x] = b;
            }
        }
    }
}

// Counts the pixels of a colour.
int Count(const QImage& image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Matches on the low 24 bits, as Replace does, so alpha never decides a match.
            count += (line[x] & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF) ? 1 : 0;
        }
    }
    return count;
}

// Writes a BMP under g_out's bitmaps folder. The folder is not created here, and a failed write is
// reported on stderr and counted.
void Save(const QImage& image, const QString& name)
{
    const QString path = g_out + u"/bitmaps/"_s + name;
    if (!image.save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

// A picture shown with its key colour replaced: drawn on the face colour, whose pixels then become the
// key. A key colour inside the drawing would turn into holes, so it is refused.
void SaveKeyed(const QString& name, QSize size, QColor key, const Draw& draw)
{
    QImage image = Paint(size.width(), size.height(), kFace, draw);
    // The check runs before the replacement, so it counts only key pixels that the drawing
    // produced itself. A key equal to the face colour would match the whole background, so the
    // check is skipped then. For the black-keyed delete button, red ink blended with the face
    // never lands on pure black, so it passes.
    if (key != kFace && Count(image, key) != 0) {
        std::fprintf(stderr, "%s uses its own key colour\n", qPrintable(name));
        ++g_failures;
    }
    Replace(image, kFace, key);
    Save(image, name);
}

// Sizes are in pixels, not points, so the glyphs have the same size on every screen. Full hinting
// snaps them to the pixel grid at these small sizes.
QFont Font(int pixelSize, int weight = QFont::Normal)
{
    QFont font(u"Liberation Sans"_s);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Round caps and joins keep the short strokes of 16-pixel icons from ending in hard corners.
QPen Pen(QColor colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// --- button images (16 x 16) ---

void DrawDelete(QPainter& p)
{
    // Two strokes run corner to corner of an 8 by 8 square centred in the image. The round caps
    // reach 1.6 pixels past the ends, to 2.4 from the image edge.
    p.setPen(Pen(kRedInk, 3.2));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void DrawCreate(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    // The plus arms run 3.5 either side of the disc's centre at (8, 8).
    p.setPen(Pen(kPaper, 2.2));
    p.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
    p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
}

void DrawEdit(QPainter& p)
{
    // The pencil is drawn upright about the image centre, and the 45-degree turn lays it
    // diagonally. The transform is never restored, so anything drawn after it on this painter
    // would be turned too.
    p.translate(8, 8);
    p.rotate(45);
    p.setPen(Pen(kSlate, 1));
    p.setBrush(kOrange);
    p.drawRect(QRectF(-2.5, -7, 5, 10));
    p.setBrush(kRedInk);
    p.drawRect(QRectF(-2.5, -7, 5, 2.5));
    QPainterPath tip;
    tip.moveTo(-2.5, 3);
    tip.lineTo(2.5, 3);
    tip.lineTo(0, 7.5);
    tip.closeSubpath();
    p.setBrush(QColor(232, 205, 160));
    p.drawPath(tip);
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawEllipse(QPointF(0, 6.4), 0.9, 0.9);
}

void DrawEnvelope(QPainter& p, QRectF box, QColor body)
{
    // The flap is two lines from the top corners that meet one pixel below the box's centre.
    p.setPen(Pen(kSlate, 1));
    p.setBrush(body);
    p.drawRect(box);
    p.drawLine(box.topLeft(), QPointF(box.center().x(), box.center().y() + 1));
    p.drawLine(box.topRight(), QPointF(box.center().x(), box.center().y() + 1));
}

void DrawECard(QPainter& p)
{
    DrawEnvelope(p, QRectF(1.5, 3.5, 13, 9), kPaper);
    p.setPen(Qt::NoPen);
    p.setBrush(kRedInk);
    p.drawRect(QRectF(10.5, 5, 3, 3));
}

void DrawInvite(QPainter& p)
{
    // The envelope is shifted down and left to make room for the green plus badge at the top
    // right, which overlaps its corner.
    DrawEnvelope(p, QRectF(0.5, 4.5, 12, 8.5), kPaper);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(8.5, 0.5, 7, 7));
    p.setPen(Pen(kPaper, 1.4));
    p.drawLine(QPointF(12, 2), QPointF(12, 6));
    p.drawLine(QPointF(10, 4), QPointF(14, 4));
}

void DrawGear(QPainter& p)
{
    // Eight teeth, one every 45 degrees, each a 3.2-wide bar from 7.5 to 3.5 units out. The body
    // circle of radius 5.3 covers their inner ends, and a paper-coloured hole of radius 2.2 is
    // painted last.
    p.translate(8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(93, 109, 126));
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.rotate(i * 45.0);
        p.drawRect(QRectF(-1.6, -7.5, 3.2, 4));
        p.restore();
    }
    p.drawEllipse(QPointF(0, 0), 5.3, 5.3);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(0, 0), 2.2, 2.2);
}

void DrawGlobe(QPainter& p)
{
    p.setPen(Pen(kDeepBlue, 1));
    p.setBrush(kBlue);
    // Half-pixel coordinates put 1-pixel pen strokes on whole pixels, so outlines stay sharp under
    // antialiasing. The other icons use the same rule.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kSky, 1));
    // The narrow ellipse and the vertical line are meridians. The horizontal lines are the equator
    // and two parallels at 4.8 and 11.2.
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(8, 2), QPointF(8, 14));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    p.drawLine(QPointF(3.2, 4.8), QPointF(12.8, 4.8));
    p.drawLine(QPointF(3.2, 11.2), QPointF(12.8, 11.2));
}

void DrawPrinter(QPainter& p)
{
    // Three parts stack from the top: the paper going in, the grey body, and the sheet coming out
    // with a small sky and green picture. The yellow dot is the body's light.
    p.setPen(Pen(kSlate, 1));
    p.setBrush(kPaper.darker(103));
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
    p.setBrush(kPaper.darker(103));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(kSky);
    p.drawRect(QRectF(5.5, 10.5, 5, 2));
    p.setBrush(kGreen);
    p.drawRect(QRectF(5.5, 12.5, 5, 1.5));
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(12.5, 7.5), 0.8, 0.8);
}

// Draws around `at`: the head's centre sits 3.2 × scale above it, and the shoulders reach 5 ×
// scale below it. With scale 1.2 at (8, 9.5), the head centre is at y 5.66 with radius 3.12, and
// the body ends at y 15.5, inside the 16-pixel image.
void DrawPerson(QPainter& p, QPointF at, qreal scale, QColor colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(at.x(), at.y() - 3.2 * scale), 2.6 * scale, 2.6 * scale);
    QPainterPath body;
    body.moveTo(at.x() - 4.6 * scale, at.y() + 5 * scale);
    body.cubicTo(at.x() - 4.6 * scale, at.y() - 0.5 * scale, at.x() + 4.6 * scale, at.y() - 0.5 * scale,
                 at.x() + 4.6 * scale, at.y() + 5 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

void DrawStar(QPainter& p, QPointF centre, qreal radius, QColor colour)
{
    QPainterPath star;
    // Ten points alternate between the full radius and 0.45 of it, 36 degrees apart starting
    // straight up. The even points are the five tips and the odd ones the inner corners.
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? radius : radius * 0.45;
        const qreal angle = (-90.0 + i * 36.0) * 3.14159265358979 / 180.0;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0) {
            star.moveTo(point);
        } else {
            star.lineTo(point);
        }
    }
    star.closeSubpath();
    p.setPen(Pen(QColor(196, 140, 20), 0.6));
    p.setBrush(colour);
    p.drawPath(star);
}

void DrawFavorites(QPainter& p)
{
    // The person's shoulders end at y 9.5 + 5 × 1.15 = 15.25, and the star's top tip sits 0.5
    // below the image's top edge.
    DrawPerson(p, QPointF(6.5, 9.5), 1.15, kBlue);
    DrawStar(p, QPointF(12, 4.5), 4, kYellow);
}

void DrawBackup(QPainter& p)
{
    p.setPen(Pen(kSlate, 1));
    p.setBrush(QColor(170, 180, 190));
    p.drawRoundedRect(QRectF(1.5, 10.5, 13, 4), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(12, 12.5), 0.9, 0.9);
    QPainterPath arrow;
    // A downward arrow: a shaft from y 1 to 5, then a head from x 3 to 13 whose point at y 9.6
    // stops short of the drive's top at 10.5.
    arrow.moveTo(6, 1);
    arrow.lineTo(10, 1);
    arrow.lineTo(10, 5);
    arrow.lineTo(13, 5);
    arrow.lineTo(8, 9.6);
    arrow.lineTo(3, 5);
    arrow.lineTo(6, 5);
    arrow.closeSubpath();
    p.setBrush(kBlue);
    p.drawPath(arrow);
}

// --- tree images (16 x 16, shown with black as their mask colour on the tree's white) ---

void DrawAlbumBook(QPainter& p)
{
    // A book with a darker spine strip on its left and a small photo (paper mount, sky and ground)
    // on its cover.
    p.setPen(Pen(kDeepBlue, 1));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kDeepBlue);
    p.drawRect(QRectF(3, 2, 2, 12));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6.5, 4.5, 5.5, 5));
    p.setBrush(kSky);
    p.drawRect(QRectF(7, 5, 4.5, 2.5));
    p.setBrush(kGreen);
    p.drawRect(QRectF(7, 7.5, 4.5, 1.5));
}

// A tree image drawn on the tree's white, whose white then becomes the black mask. No black inside.
void SaveTreeImage(const QString& name, const Draw& draw)
{
    // The check runs before the replacement, because black drawn by the icon itself would be
    // masked out along with the background.
    QImage image = Paint(16, 16, kKeyWhite, draw);
    if (Count(image, kKeyBlack) != 0) {
        std::fprintf(stderr, "%s uses its mask colour\n", qPrintable(name));
        ++g_failures;
    }
    Replace(image, kKeyWhite, kKeyBlack);
    Save(image, name);
}

// --- thumbnail cell backgrounds (126 x 116, red shows the button face) ---

void DrawCell(QPainter& p, bool selected)
{
    // Selected and plain cells differ only in these three colours; their geometry is shared.
    const QColor panel = selected ? kBlue : kPaper;
    const QColor border = selected ? kDeepBlue : QColor(200, 205, 210);
    const QColor well = selected ? QColor(36, 91, 176) : QColor(226, 230, 234);
    p.setPen(QPen(border, 1));
    p.setBrush(panel);
    // The panel leaves a margin of about two pixels that stays face colour and so becomes the red
    // key. The well inside is 106 × 81, starting at (10, 10).
    p.drawRoundedRect(QRectF(2.5, 1.5, 121, 113), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(well);
    p.drawRoundedRect(QRectF(10, 10, 106, 81), 3, 3);
}

// --- placeholders of the photo pane (240 x 180, shown on the pane's black) ---

void DrawPlaceholder(QPainter& p, const QString& line1, const QString& line2, bool album)
{
    // The whole 240 × 180 image is filled with dark grey, so none of Paint's black background
    // shows. The dashed frame keeps 12 pixels clear of each edge.
    p.fillRect(QRect(0, 0, 240, 180), QColor(34, 38, 43));
    p.setPen(QPen(QColor(70, 76, 84), 1.5, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(12.5, 12.5, 215, 155), 10, 10);
    // Icon shapes are drawn about (120, 66), the centre above the two text lines. resetTransform
    // undoes this before the text, whose rectangles are in image coordinates.
    p.translate(120, 66);
    p.setPen(Qt::NoPen);
    if (album) {
        p.setBrush(QColor(96, 106, 118));
        p.drawRoundedRect(QRectF(-22, -26, 44, 52), 4, 4);
        p.setBrush(QColor(70, 78, 88));
        p.drawRect(QRectF(-22, -26, 8, 52));
        p.setBrush(QColor(150, 160, 170));
        p.drawRect(QRectF(-9, -14, 26, 20));
    } else {
        p.setBrush(QColor(96, 106, 118));
        p.drawRoundedRect(QRectF(-30, -22, 60, 44), 4, 4);
        p.setBrush(QColor(150, 160, 170));
        QPainterPath hills;
        hills.moveTo(-24, 16);
        hills.lineTo(-8, -2);
        hills.lineTo(2, 8);
        hills.lineTo(10, 0);
        hills.lineTo(24, 16);
        hills.closeSubpath();
        p.drawPath(hills);
        p.drawEllipse(QPointF(14, -10), 5, 5);
    }
    p.resetTransform();
    p.setPen(QColor(210, 215, 220));
    p.setFont(Font(15, QFont::Bold));
    p.drawText(QRect(0, 106, 240, 22), Qt::AlignCenter, line1);
    p.setPen(QColor(150, 158, 166));
    p.setFont(Font(12));
    p.drawText(QRect(0, 128, 240, 20), Qt::AlignCenter, line2);
}

// --- pictures of the add-photos file dialog (120 x 90) ---

void DrawPreviewPicture(QPainter& p, bool multiple)
{
    p.fillRect(QRect(0, 0, 120, 90), kPaper);
    p.setPen(QPen(QColor(200, 205, 210), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 119, 89));
    if (multiple) {
        // Counts down so that the two grey back sheets, offset right and up, are painted first and
        // the sky-coloured front sheet (i = 0) lands on top. The green strip then fills the bottom
        // of that front sheet.
        for (int i = 2; i >= 0; --i) {
            p.setPen(QPen(kSlate, 1));
            p.setBrush(i == 0 ? kSky : QColor(220, 226, 232));
            p.drawRect(QRectF(38.5 + i * 5, 14.5 - i * 4, 34, 26));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawRect(QRectF(39, 32, 33, 8));
    } else {
        // A single selection shows only a dashed empty frame where a preview would go.
        p.setPen(QPen(QColor(180, 186, 192), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(40.5, 10.5, 39, 30));
    }
    p.setPen(kSlate);
    p.setFont(Font(12, QFont::Bold));
    p.drawText(QRect(0, 48, 120, 18), Qt::AlignCenter, multiple ? u"Multiple Photos"_s : u"Preview"_s);
    p.setFont(Font(11));
    p.setPen(kGrey);
    p.drawText(QRect(0, 66, 120, 16), Qt::AlignCenter, multiple ? u"selected"_s : u"(No Selection)"_s);
}

void DrawTip(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawRoundedRect(QRectF(0.5, 0.5, 21, 12), 3, 3);
    p.setPen(kSlate);
    p.setFont(Font(10, QFont::Bold));
    p.drawText(QRect(0, 0, 22, 13), Qt::AlignCenter, u"Tip"_s);
}

// --- the logo (72 x 21, 8 bits per pixel, light green shows the button face) ---

void DrawLogo(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The mark is three nested discs. The text starts at x 19, just right of the 16-pixel disc.
    p.drawEllipse(QRectF(1, 3, 15, 15));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(4.5, 6.5, 8, 8));
    p.setBrush(kOrange);
    p.drawEllipse(QRectF(6.5, 8.5, 4, 4));
    p.setPen(kDeepBlue);
    p.setFont(Font(13, QFont::Bold));
    p.drawText(QRect(19, 0, 53, 21), Qt::AlignLeft | Qt::AlignVCenter, u"velmora"_s);
}

// Builds the colour table in order of first appearance, row by row. Alpha is forced to opaque, so
// colours that differ only in alpha share one entry.
QImage ToIndexed8(const QImage& image)
{
    QList<QRgb> table;
    QHash<QRgb, int> index;
    QImage indexed(image.size(), QImage::Format_Indexed8);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y) | 0xFF000000;
            auto found = index.find(colour);
            if (found == index.end()) {
                // A 257th distinct colour cannot be given an index, so the failure is counted and
                // scanning stops there.
                if (table.size() == 256) {
                    std::fprintf(stderr, "the logo has more than 256 colours\n");
                    ++g_failures;
                    return indexed;
                }
                found = index.insert(colour, int(table.size()));
                table.append(colour);
            }
            // Format_Indexed8 stores one byte per pixel, so the index is written straight into the
            // scan line.
            indexed.scanLine(y)[x] = uchar(found.value());
        }
    }
    indexed.setColorTable(table);
    return indexed;
}

// --- the introduction picture (440 x 300) ---

// A feature line: a coloured tile with a white glyph, a title and one line of text.
void DrawFeature(QPainter& p, int y, QColor colour, const QString& title, const QString& text,
                 const Draw& glyph)
{
    // The tile spans x 34 to 70, and the glyph is drawn with its origin at the tile's centre (52,
    // y + 18). Glyphs are therefore laid out around (0, 0) within about ±10 units.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(34, y, 36, 36), 8, 8);
    p.save();
    p.translate(52, y + 18);
    glyph(p);
    p.restore();
    p.setPen(kSlate);
    p.setFont(Font(14, QFont::Bold));
    // The title and the text take the two 18-pixel halves of the tile's height, starting at x 84.
    p.drawText(QRect(84, y, 330, 18), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(QColor(90, 100, 110));
    p.setFont(Font(12));
    p.drawText(QRect(84, y + 18, 330, 18), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void GlyphAlbum(QPainter& p)
{
    p.setPen(Pen(kPaper, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(-8, -10, 16, 20), 2, 2);
    p.drawLine(QPointF(-4, -10), QPointF(-4, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(QRectF(-1, -5, 6, 5));
}

void GlyphAdd(QPainter& p)
{
    p.setPen(Pen(kPaper, 3));
    p.drawLine(QPointF(0, -8), QPointF(0, 8));
    p.drawLine(QPointF(-8, 0), QPointF(8, 0));
}

void GlyphBackup(QPainter& p)
{
    p.setPen(Pen(kPaper, 2.6));
    p.drawLine(QPointF(0, -10), QPointF(0, 3));
    p.drawLine(QPointF(-5, -2), QPointF(0, 3));
    p.drawLine(QPointF(5, -2), QPointF(0, 3));
    p.setPen(Pen(kPaper, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(-9, 6, 18, 5), 1.5, 1.5);
}

void DrawIntro(QPainter& p)
{
    // The gradient runs diagonally from the header's top left to its bottom right corner.
    QLinearGradient header(0, 0, 440, 96);
    header.setColorAt(0, kDeepBlue);
    header.setColorAt(1, kBlue);
    p.fillRect(QRect(0, 0, 440, 96), header);
    p.fillRect(QRect(0, 96, 440, 204), QColor(248, 249, 250));
    // Three photos fanned out on the right of the header.
    const QColor photos[] = {kOrange, kGreen, kSky};
    // The photo centres are at x 360, 374 and 388, turned -14, -2 and 10 degrees. Each is a paper
    // sheet holding a coloured picture with a 4-pixel border.
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(360 + i * 14, 50);
        p.rotate(-14 + i * 12);
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        p.drawRect(QRectF(-26, -21, 52, 42));
        p.setBrush(photos[i]);
        p.drawRect(QRectF(-22, -17, 44, 28));
        p.restore();
    }
    p.setPen(kPaper);
    p.setFont(Font(26, QFont::Bold));
    p.drawText(QRect(28, 18, 320, 36), Qt::AlignLeft | Qt::AlignVCenter, u"Albrevo Assistant"_s);
    p.setFont(Font(14));
    p.setPen(QColor(214, 228, 248));
    p.drawText(QRect(30, 54, 320, 22), Qt::AlignLeft | Qt::AlignVCenter,
               u"Your Velmora photos, right on your desktop"_s);

    // Rows start 46 pixels apart, which leaves 10 pixels between the 36-pixel tiles.
    DrawFeature(p, 114, kBlue, u"Your albums, at hand"_s, u"Browse, arrange and edit your online albums."_s,
                GlyphAlbum);
    DrawFeature(p, 160, kGreen, u"Add photos in a few clicks"_s,
                u"Rotate, flip and crop them before they go online."_s, GlyphAdd);
    DrawFeature(p, 206, kOrange, u"Keep a copy of everything"_s,
                u"Back up every online photo with a report."_s, GlyphBackup);
    p.setPen(QPen(QColor(222, 226, 230), 1));
    // At y 255.5 the one-pixel rule covers exactly one pixel row, and the 44 rows below it stay
    // blank.
    p.drawLine(QPointF(0, 255.5), QPointF(440, 255.5));
}

// --- the busy animation: eight dots, a highlight running along them ---

void DrawBusyFrame(QPainter& p, int frame, int frames)
{
    const int dots = 8;
    // The highlight's centre moves evenly from 1.5 dot steps before the first dot to beyond the
    // last one. With 16 frames, frame 0 gives -1.5, frame 8 gives 88 / 16 - 1.5 = 4, and frame 15
    // gives 8.8125, so the highlight both enters and leaves.
    const qreal head = qreal(frame) * (dots + 3) / frames - 1.5;
    for (int i = 0; i < dots; ++i) {
        const qreal distance = std::abs(i - head);
        // Strength falls linearly to 0 at 2.5 dots away. In frame 8, dot 4 has strength 1 (colour
        // 0.18, 0.44, 0.82, radius 4.6), dots 3 and 5 have 0.6, dots 2 and 6 have 0.2, and the
        // rest stay pale grey at radius 3.
        const qreal strength = std::max(0.0, 1.0 - distance / 2.5);
        QColor colour;
        colour.setRgbF(0.70 - 0.52 * strength, 0.74 - 0.30 * strength, 0.78 + 0.04 * strength);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const qreal radius = 3.0 + 1.6 * strength;
        // Centres run from x 8 to 109.5, so even the largest dot, whose right edge is at 114.1,
        // fits in the 120-pixel frame.
        p.drawEllipse(QPointF(8 + i * 14.5, 8), radius, radius);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The application object is created before any painting, since drawing text needs the font
    // system it sets up.
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-artwork <resources folder> <frames folder>\n");
        // Exits with 2 for wrong usage, 1 when anything failed, and 0 otherwise.
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    const QString frames = QString::fromLocal8Bit(argv[2]);
    // Save creates no folders, so the bitmaps folder must exist before the first picture is
    // written.
    QDir().mkpath(g_out + u"/bitmaps"_s);
    QDir().mkpath(frames);

    const QSize icon(16, 16);
    // Buttons of the three panes, with the key colours their owners give.
    SaveKeyed(u"147.bmp"_s, icon, kKeyBlack, DrawDelete);
    SaveKeyed(u"148.bmp"_s, icon, kKeyRed, DrawCreate);
    SaveKeyed(u"149.bmp"_s, icon, kKeyRed, DrawEdit);
    SaveKeyed(u"150.bmp"_s, icon, kKeyBlue, DrawECard);
    SaveKeyed(u"153.bmp"_s, icon, kKeyRed, DrawGear);
    SaveKeyed(u"154.bmp"_s, icon, kKeyRed, DrawGlobe);
    SaveKeyed(u"162.bmp"_s, icon, kKeyWhite, DrawPrinter);
    SaveKeyed(u"183.bmp"_s, icon, kKeyWhite, DrawBackup);
    // The invite button shows its picture as it is: drawn on the face colour, nothing replaced.
    Save(Paint(16, 16, kFace, DrawInvite), u"139.bmp"_s);
    // 175 serves twice: a button image keyed on white and the tree image of "Favorite Users", masked on
    // black. Its background is white and it holds no black.
    {
        // Drawn straight on white and saved unchanged, because white is already the button's key.
        // The no-black check protects its second use as a tree image masked on black.
        QImage favorites = Paint(16, 16, kKeyWhite, DrawFavorites);
        if (Count(favorites, kKeyBlack) != 0) {
            std::fprintf(stderr, "175.bmp uses black\n");
            ++g_failures;
        }
        Save(favorites, u"175.bmp"_s);
    }
    SaveTreeImage(u"174.bmp"_s, DrawAlbumBook);
    // The lambda fixes the place, scale and colour of the person for the tree's user image.
    SaveTreeImage(u"176.bmp"_s, [](QPainter& p) { DrawPerson(p, QPointF(8, 9.5), 1.2, kPurple); });

    // Both cells share size and key; only the selected flag differs.
    SaveKeyed(u"119.bmp"_s, QSize(126, 116), kKeyRed, [](QPainter& p) { DrawCell(p, false); });
    SaveKeyed(u"136.bmp"_s, QSize(126, 116), kKeyRed, [](QPainter& p) { DrawCell(p, true); });

    // The placeholders paint their whole image, so the black background passed to Paint never
    // shows.
    Save(Paint(240, 180, kKeyBlack,
               [](QPainter& p) {
                   DrawPlaceholder(p, u"No album selected"_s, u"Choose an album above"_s, true);
               }),
         u"144.bmp"_s);
    Save(Paint(240, 180, kKeyBlack,
               [](QPainter& p) {
                   DrawPlaceholder(p, u"No photos yet"_s, u"Press Add Photos to fill this album"_s, false);
               }),
         u"145.bmp"_s);

    Save(Paint(120, 90, kPaper, [](QPainter& p) { DrawPreviewPicture(p, true); }), u"multiplephotos.bmp"_s);
    Save(Paint(120, 90, kPaper, [](QPainter& p) { DrawPreviewPicture(p, false); }), u"nopreview.bmp"_s);
    Save(Paint(22, 13, kFace, DrawTip), u"tip.bmp"_s);

    {
        // The logo is keyed on kLogoKey rather than a shared key, then reduced to 8 bits per
        // pixel, so its key becomes one entry of the colour table.
        QImage logo = Paint(72, 21, kFace, DrawLogo);
        Replace(logo, kFace, kLogoKey);
        Save(ToIndexed8(logo), u"164.bmp"_s);
    }

    Save(Paint(440, 300, kPaper, DrawIntro), u"180.bmp"_s);

    // The frames of the busy animation, on the face colour that tools/make-artwork makes transparent.
    const int frameCount = 16;
    for (int frame = 0; frame < frameCount; ++frame) {
        // The lambda captures `frame` by reference, which is sound because Paint calls it at once.
        // Frames are named busy-00.png to busy-15.png, so they sort in order.
        const QImage image = Paint(120, 16, kFace, [&](QPainter& p) { DrawBusyFrame(p, frame, frameCount); });
        image.save(frames + QString::asprintf("/busy-%02d.png", frame), "PNG");
    }
    // The program's icon for the desktop's menus and task bar.
    g_failures += SaveAppIcons(g_out + u"/icons/hicolor"_s, u"com.velmora.AlbrevoAssistant"_s);
    return g_failures == 0 ? 0 : 1;
}
