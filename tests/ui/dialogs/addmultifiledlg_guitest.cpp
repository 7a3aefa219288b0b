/*
 * Exercises the multi-file open dialog on a folder the fixture fills with two JPEGs (one with an
 * upper-case ending), a BMP, a GIF header and a .jpg file that holds no picture. One test steps
 * through the file-type combo by keyboard and compares the sorted names listed by the dialog's
 * file-system model. The other picks names and checks the preview's size, then checks that
 * unticking the preview box empties it and is stored in settings even on Cancel. The helpers look
 * the dialog's child widgets up by type and name.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "app/settingsstore.h"
#include "image/imageholder.h"
#include "modalscript.h"
#include "support/fakeuserinteraction.h"
#include "support/testenvironment.h"
#include "support/testfiles.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/dialogs/addmultifiledlg.h"

using namespace Qt::StringLiterals;

namespace {

class AddMultiFileDlgTest : public AlbrevoTest {
protected:
    AddMultiFileDlgTest() : folder(MakeFolder(u"My Photos"_s))
    {
        QImage image(80, 60, QImage::Format_RGB888);
        image.fill(Qt::darkGreen);
        CImageHolder holder;
        // The 80 x 60 size is what the preview cases expect for a readable photo.
        EXPECT_TRUE(holder.FromDeviceBitmap(image));
        EXPECT_TRUE(holder.SaveJpeg(folder + u"/IMG_0001.JPG"_s, 90));
        EXPECT_TRUE(holder.SaveJpeg(folder + u"/beach.jpg"_s, 90));
        EXPECT_TRUE(image.save(folder + u"/scan.bmp"_s, "BMP"));
        // Only a header: the GIF appears solely under the all-files filter and is never shown.
        WriteTestFile(folder, u"anim.gif"_s, "GIF89a");
        WriteTestFile(folder, u"broken.jpg"_s, "not a picture");
    }

    // The names the dialog lists in its folder.
    static QStringList Listed(CAddMultiFileDlg& dialog)
    {
        auto* model = dialog.findChild<QFileSystemModel*>();
        QStringList names;
        if (model == nullptr) {
            return names;
        }
        // Rows are read under the index of the dialog's current directory; the model fills in the
        // background, hence QTRY in the callers.
        const QModelIndex root = model->index(dialog.directory().absolutePath());
        for (int row = 0; row < model->rowCount(root); ++row) {
            names << model->index(row, 0, root).data().toString();
        }
        // Sorted so the comparison does not depend on the model's order.
        names.sort();
        return names;
    }
    static QSize PreviewSize(CAddMultiFileDlg& dialog)
    {
        const SECRaster* image = dialog.Preview()->GetHolder().Image();
        return image ? QSize(image->Width(), image->Height()) : QSize();
    }

    QString folder;
    CFakeUserInteraction seam;
};

} // namespace

TEST_F(AddMultiFileDlgTest, FiltersMatchEndingsInAnyCase)
{
    CAddMultiFileDlg dialog;
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    dialog.setDirectory(folder);
    dialog.show();
    // Waits until the model has read the folder.
    QTRY_VERIFY(!Listed(dialog).isEmpty());
    auto* types = dialog.findChild<QComboBox*>(u"fileTypeCombo"_s);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText(), u"Image Files (*.jpg, *.bmp)"_s);

    struct Case {
        int filter;
        QStringList names;
    };
    const Case cases[] = {
        {0, {u"IMG_0001.JPG"_s, u"beach.jpg"_s, u"broken.jpg"_s, u"scan.bmp"_s}},
        {1, {u"IMG_0001.JPG"_s, u"beach.jpg"_s, u"broken.jpg"_s}},
        {2, {u"scan.bmp"_s}},
        {3, {u"IMG_0001.JPG"_s, u"anim.gif"_s, u"beach.jpg"_s, u"broken.jpg"_s, u"scan.bmp"_s}},
    };
    for (const Case& c : cases) {
        // As the member picks a filter: by keyboard in the combo box.
        while (types->currentIndex() < c.filter) {
            QTest::keyClick(types, Qt::Key_Down);
        }
        EXPECT_EQ(types->currentText(), CAddMultiFileDlg::Filters()[c.filter].text);
        QTRY_COMPARE(Listed(dialog), c.names);
    }
}

TEST_F(AddMultiFileDlgTest, PreviewFollowsTheFileNameAndItsBoxIsRemembered)
{
    Settings().Write(settings::ShowPreview, 1);
    CAddMultiFileDlg dialog;
    dialog.setDirectory(folder);
    dialog.show();
    ASSERT_NE(dialog.FileNameEdit(), nullptr);
    EXPECT_TRUE(dialog.ShowPreviewBox()->isChecked());
    EXPECT_EQ(dialog.TipText()->text(), u"To add multiple photos, hold down the Ctrl key and select files"_s);

    struct Case {
        const char* what;
        QString text;
        QSize preview;
    };
    const Case cases[] = {
        {"no selection", QString(), QSize(120, 90)},
        {"one photo", u"IMG_0001.JPG"_s, QSize(80, 60)},
        {"unreadable", u"broken.jpg"_s, QSize()},
        {"a bitmap", u"scan.bmp"_s, QSize(80, 60)},
        {"several", u"\"beach.jpg\" \"scan.bmp\""_s, QSize(120, 90)},
    };
    for (const Case& c : cases) {
        // One name is chosen as a click in the list does; several are typed.
        if (c.text.isEmpty() || c.text.contains(u'"')) {
            dialog.FileNameEdit()->setText(c.text);
        } else {
            dialog.selectFile(c.text);
        }
        // Choosing one file leaves no quotes in the name box, while typed multiple names keep
        // theirs.
        EXPECT_EQ(dialog.FileNameEdit()->text().contains(u'"'), c.text.contains(u'"')) << c.what;
        EXPECT_EQ(PreviewSize(dialog), c.preview) << c.what;
    }
    EXPECT_TRUE(dialog.isVisible());

    // Switched off, the preview is empty; Cancel still stores the box.
    Click(dialog.ShowPreviewBox());
    EXPECT_EQ(PreviewSize(dialog), QSize());
    dialog.reject();
    // The unticked box is stored as 0 although the dialog was cancelled, and a new dialog starts
    // unticked.
    EXPECT_EQ(Settings().Read(settings::ShowPreview), 0);
    CAddMultiFileDlg again;
    EXPECT_FALSE(again.ShowPreviewBox()->isChecked());
}
