#pragma once

#include <QString>

// Makes a folder refuse every change, also to root (who ignores permission bits): the immutable
// attribute when the file system has it, else mode 0555. Restores it when destroyed.
class CImmutableFolder {
public:
    explicit CImmutableFolder(const QString& folder);
    ~CImmutableFolder();
    CImmutableFolder(const CImmutableFolder&) = delete;
    CImmutableFolder& operator=(const CImmutableFolder&) = delete;

    // False when this machine gave no way to protect the folder.
    bool Protected() const { return m_protected; }

private:
    QString m_folder;
    bool m_immutable = false;
    bool m_protected = false;
};
