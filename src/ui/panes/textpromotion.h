#pragma once

#include <QString>

// The rotating text promotion line of the albums pane: which of the session's promotions shows next,
// and how one entry ("text|url|address") becomes a line.

// Whether a link that came from the service may be opened: an http or https address with a host.
// Anything else (a file, a program, a script, text with blanks) is shown as plain text.
bool IsWebLink(const QString& target);

// One turn of the rotation: the entry the stored counter points at, and the counter stored after it.
struct TextPromotionTurn {
    int index = 0;
    int nextPos = 0;
};
// The counter comes from the settings store as it is, so it may be any number, also a negative one
// or the largest: the entry is the counter modulo the count, always within the list, and the counter
// stored after it is the next index, which never overflows. Count must be at least 1.
TextPromotionTurn TurnTextPromotion(int pos, int count);

// What the line shows for one entry.
struct TextPromotionLine {
    QString text;
    // Empty when the entry names no web address: the line is then plain and does nothing when clicked.
    QString link;
    bool underline = false;
};
TextPromotionLine ParseTextPromotion(const QString& entry);
