#include "ui/frame/splitterwnddyncreate.h"

CSplitterWndDyncreate::CSplitterWndDyncreate(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("lowerRow"));
    // A pane dragged to nothing could not be found again.
    setChildrenCollapsible(false);
}

CSplitterWndDyncreate::~CSplitterWndDyncreate() = default;

void CSplitterWndDyncreate::SetPanes(QWidget* left, QWidget* right)
{
    addWidget(left);
    addWidget(right);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
}
