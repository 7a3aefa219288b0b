#pragma once

#include <QList>

class CPictureFiles;

// The picture files that go when a change of the store ends, however it ends: those it wrote, unless
// it was stored (their rows are rolled back), and those of the photos it deleted, once it is. It holds
// the two lists by reference, so it sees what the change adds to them until its very end.
class CPictureDiscard {
public:
    CPictureDiscard(const CPictureFiles& pictures, const QList<qint64>& written,
                    const QList<qint64>& deleted);
    ~CPictureDiscard();
    CPictureDiscard(const CPictureDiscard&) = delete;
    CPictureDiscard& operator=(const CPictureDiscard&) = delete;

    // The change was stored: the written files stay, the deleted photos' files go.
    void Stored() { m_stored = true; }

private:
    const CPictureFiles& m_pictures;
    const QList<qint64>& m_written;
    const QList<qint64>& m_deleted;
    bool m_stored = false;
};
