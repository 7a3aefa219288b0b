#pragma once

#include <QSplitter>

// The lower row of the main frame: a splitter of one row and two columns, the slides pane on the left
// and the photo pane on the right. The photo pane takes what the window gains or loses, so the slides
// pane keeps its width.
class CSplitterWndDyncreate : public QSplitter {
    Q_OBJECT

public:
    explicit CSplitterWndDyncreate(QWidget* parent = nullptr);
    ~CSplitterWndDyncreate() override;

    // Puts the two panes into their columns.
    void SetPanes(QWidget* left, QWidget* right);
};
