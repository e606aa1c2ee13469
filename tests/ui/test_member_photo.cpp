/*
 * Checks PhotoPanel's capture, choose, show and clear paths against a fake camera, a scripted file
 * chooser and a scripted prompt injected into AppContext. SetUp hands these fakes to the context
 * and keeps raw pointers, so tests can set camera->present or camera->opens, queue file answers
 * and expect prompts. PhotoFromColumns turns image bytes and a flag into what showStored displays.
 * jpegData is the JPEG the panel holds for saving. Sample and Encoded build small single-colour
 * images and their encoded bytes in memory.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/members/photo.h"
#include "fakecamera.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/photopanel.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

// The image is 64 × 48 in one colour, small enough that StoredPhotoImage keeps its size.
QImage Sample(QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes through a QBuffer, so no file is involved.
QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

struct PhotoPanelTest : ::testing::Test
{
    test::TestHome home;
    // Members are built in declaration order, so home exists before ctx reads a path inside it.
    AppContext ctx{home.file(u"config.ini"_s), std::make_unique<test::FakeClock>()};
    test::ScriptedPrompt *prompt = nullptr;
    test::ScriptedFileChooser *files = nullptr;
    test::FakeCamera *camera = nullptr;
    // Declared last, so it is destroyed first, before ctx and the fakes it uses.
    std::unique_ptr<PhotoPanel> panel;

    void SetUp() override
    {
        auto p = std::make_unique<test::ScriptedPrompt>();
        // The raw pointer stays usable because ctx owns the object for the rest of the test.
        prompt = p.get();
        ctx.setPrompt(std::move(p));
        auto f = std::make_unique<test::ScriptedFileChooser>();
        files = f.get();
        ctx.setFileChooser(std::move(f));
        auto c = std::make_unique<test::FakeCamera>();
        camera = c.get();
        ctx.setCamera(std::move(c));
        panel = std::make_unique<PhotoPanel>(ctx);
        panel->show();
    }
    void click(const QString &name)
    {
        auto *b = panel->findChild<QPushButton *>(name);
        // ASSERT in a void helper returns early, so a missing button is never clicked.
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(home.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The QFile is closed when it leaves scope, so the bytes are on disk before the panel
        // opens the path.
        return f.fileName();
    }
};

TEST_F(PhotoPanelTest, CaptureWithoutCameraFailsAndChangesNothing)
{
    camera->present = false;
    click(u"btnPrepare"_s);
    // Without a camera, Prepare never starts it, and the preview note says so.
    EXPECT_EQ(camera->starts, 0);
    EXPECT_EQ(panel->findChild<QLabel *>(u"previewNote"_s)->text(), u"未找到摄像头"_s);

    // Before any picture, and with one shown: neither is touched.
    prompt->expect(Kind::Info, u"提示"_s, u"拍摄照片失败"_s);
    click(u"btnCapture"_s);
    EXPECT_FALSE(panel->hasPhoto());

    const QByteArray jpeg = Encoded(Sample(Qt::red), "JPG");
    // A stored picture must survive a failed capture unchanged, and no capture files may appear.
    panel->showStored(PhotoFromColumns(jpeg, u"0"_s));
    prompt->expect(Kind::Info, u"提示"_s, u"拍摄照片失败"_s);
    click(u"btnCapture"_s);
    EXPECT_EQ(panel->jpegData(), jpeg);
    EXPECT_FALSE(QFile::exists(home.file(u"Capture.bmp"_s)));
    EXPECT_FALSE(QFile::exists(home.file(u"Capture.jpg"_s)));
    EXPECT_TRUE(prompt->done());
}

TEST_F(PhotoPanelTest, CapturesAFrameThroughTheCaptureFiles)
{
    QSignalSpy changed(panel.get(), &PhotoPanel::photoChanged);
    click(u"btnPrepare"_s);
    EXPECT_TRUE(panel->cameraActive());
    EXPECT_NE(camera->output, nullptr); // the preview shows the camera
    click(u"btnCapture"_s);
    // Capture finishes asynchronously, so the test waits up to 5000 ms for the single photoChanged
    // signal.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return changed.count() == 1;
        },
        5000));

    // The 800 x 600 frame went through Capture.bmp and, stored small, Capture.jpg; the panel
    // keeps exactly the bytes of Capture.jpg.
    EXPECT_EQ(QImage(home.file(u"Capture.bmp"_s)).size(), QSize(800, 600));
    const QByteArray jpg = test::ReadAll(home.file(u"Capture.jpg"_s));
    EXPECT_EQ(panel->jpegData(), jpg);
    // The 800 × 600 frame is kept at 640 × 480.
    EXPECT_EQ(panel->image().size(), QSize(640, 480));
    const QColor pixel = panel->image().pixelColor(10, 10);
    // A tolerance of 8 absorbs JPEG rounding of the frame's blue value.
    EXPECT_NEAR(pixel.blue(), 200, 8);

    // Closing the panel gives the camera back.
    panel.reset();
    EXPECT_FALSE(camera->isActive());
    EXPECT_EQ(camera->output, nullptr);
}

TEST_F(PhotoPanelTest, ACameraThatWillNotOpenSaysSo)
{
    // With the camera present but refusing to open, both the note and the capture prompt differ
    // from the no-camera case.
    camera->opens = false;
    click(u"btnPrepare"_s);
    EXPECT_EQ(panel->findChild<QLabel *>(u"previewNote"_s)->text(), u"摄像头无法打开"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"拍摄照片失败"_s);
    click(u"btnCapture"_s);
    EXPECT_FALSE(panel->hasPhoto());
    EXPECT_TRUE(prompt->done());
}

TEST_F(PhotoPanelTest, ShowsStoredPicturesByTheirFlag)
{
    const QByteArray bmp = Encoded(Sample(Qt::blue), "BMP");
    // With flag "1" the bitmap bytes display, and jpegData re-encodes them.
    panel->showStored(PhotoFromColumns(bmp, u"1"_s));
    ASSERT_TRUE(panel->hasPhoto());
    EXPECT_EQ(panel->image().pixelColor(5, 5), QColor(Qt::blue));
    // A bitmap is stored as JPEG when saved.
    EXPECT_TRUE(LooksLikeJpeg(panel->jpegData()));

    // An empty flag shows nothing, even though the bytes are a valid bitmap.
    panel->showStored(PhotoFromColumns(bmp, u""_s));
    EXPECT_FALSE(panel->hasPhoto());
    EXPECT_TRUE(panel->jpegData().isEmpty());
    // Bytes that do not decode show nothing.
    panel->showStored(PhotoFromColumns(QByteArray("\xff\xd8\xff garbage"), u"0"_s));
    EXPECT_FALSE(panel->hasPhoto());
}

TEST_F(PhotoPanelTest, ChoosesPicturesAndRefusesOtherFiles)
{
    QSignalSpy changed(panel.get(), &PhotoPanel::photoChanged);
    const QByteArray jpeg = Encoded(Sample(Qt::green), "JPG");
    files->answer(writeFile(u"face.jpg"_s, jpeg));
    click(u"btnChoose"_s);
    // Only .jpg files are offered by the chooser.
    EXPECT_EQ(files->filters, QStringList{u"JPEG Image File (*.jpg)"_s});
    ASSERT_TRUE(panel->hasPhoto());
    EXPECT_EQ(panel->jpegData(), jpeg); // a JPEG file is kept byte for byte
    EXPECT_EQ(changed.count(), 1);

    // Content that is not an image is refused with a prompt, leaving the earlier picture and the
    // signal count as they were.
    files->answer(writeFile(u"notes.jpg"_s, "这不是图片"));
    prompt->expect(Kind::Info, u"提示"_s, u"所选文件不是有效的图片，请重新选择"_s);
    click(u"btnChoose"_s);
    EXPECT_EQ(panel->jpegData(), jpeg);
    EXPECT_EQ(changed.count(), 1);

    // Another picture format is accepted and turned into JPEG.
    files->answer(writeFile(u"scan.jpg"_s, Encoded(Sample(Qt::white), "PNG")));
    click(u"btnChoose"_s);
    EXPECT_TRUE(LooksLikeJpeg(panel->jpegData()));

    // An empty answer leaves the picture in place.
    files->answer({}); // cancelled
    click(u"btnChoose"_s);
    EXPECT_TRUE(panel->hasPhoto());
}

TEST_F(PhotoPanelTest, LargePhotosAreStoredSmall)
{
    // A phone photo: 4000 by 3000 pixels, megabytes of detail.
    QImage big(4000, 3000, QImage::Format_RGB32);
    // A pseudo-random fill keeps the JPEG from compressing well, so the file stays over a
    // megabyte.
    quint32 seed = 12345;
    for (int y = 0; y < big.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(big.scanLine(y));
        for (int x = 0; x < big.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = qRgb(int(seed >> 24), int((seed >> 16) & 0xff), x % 256);
        }
    }
    QByteArray file;
    {
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        // Quality 95 keeps the source file large.
        big.save(&buffer, "JPG", 95);
    }
    ASSERT_GT(file.size(), 1'000'000);
    files->answer(writeFile(u"phone.jpg"_s, file));
    click(u"btnChoose"_s);
    const QByteArray stored = panel->jpegData();
    ASSERT_TRUE(LooksLikeJpeg(stored));
    const QImage image = QImage::fromData(stored, "JPG");
    EXPECT_EQ(image.size(), QSize(640, 480));
    // 4000 × 3000 scales to 640 × 480, keeping 4:3, and the result is under a tenth of the source
    // size.
    EXPECT_LT(stored.size(), file.size() / 10);

    // A tall picture in another format: the long side is the height.
    QImage tall(300, 1200, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    files->answer(writeFile(u"tall.png"_s, Encoded(tall, "PNG")));
    click(u"btnChoose"_s);
    // The height 1200 scales to 640, so the width 300 becomes 300 × 640 / 1200 = 160.
    EXPECT_EQ(QImage::fromData(panel->jpegData(), "JPG").size(), QSize(160, 640));

    // Small pictures are never enlarged.
    EXPECT_EQ(StoredPhotoImage(Sample(Qt::red)).size(), QSize(64, 48));
}

TEST_F(PhotoPanelTest, ClearSignalsOnlyWhenAPictureWasShown)
{
    QSignalSpy cleared(panel.get(), &PhotoPanel::photoCleared);
    // Clearing an empty panel emits nothing; with a picture shown it emits once and leaves no
    // photo.
    click(u"btnClear"_s);
    EXPECT_EQ(cleared.count(), 0);
    panel->showStored(PhotoFromColumns(Encoded(Sample(Qt::red), "JPG"), u"0"_s));
    click(u"btnClear"_s);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_FALSE(panel->hasPhoto());
}

} // namespace
