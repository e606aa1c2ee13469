/*
 * Runs the photo panel. It drives the program's shared camera, takes a picture either from a
 * camera frame or from a chosen file, and shows it. Every picture ends up in setPicture, which
 * keeps the stored-size image plus, when they are known, the JPEG bytes it came from. jpegData()
 * hands those bytes back unchanged or encodes the image. The camera belongs to the context, so
 * m_cameraStarted gates the camera's signals to the time after this panel's "准备拍照".
 * m_pendingCapture pairs each capture request with its answer.
 */
#include "ui/widgets/photopanel.h"

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageIOHandler>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/data/apppaths.h"
#include "devices/camera.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The default size of both views, which setViewSize can replace.
const QSize kViewSize(320, 240);
const QString kCaptureBmp = u"Capture.bmp"_s;
const QString kCaptureJpg = u"Capture.jpg"_s;
// Used both for Capture.jpg and for encoding a picture that has no JPEG bytes of its own.
constexpr int kJpegQuality = 85;

QPushButton *Button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // So that Enter in the editor around the panel does not press one of these buttons.
    b->setAutoDefault(false);
    b->setMinimumWidth(84);
    return b;
}

QByteArray EncodeJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into `bytes`. A failed save gives an empty array.
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", kJpegQuality))
        return {};
    return bytes;
}

} // namespace

QImage StoredPhotoImage(const QImage &image)
{
    // Null or already small images come back as they are, so the image is never enlarged. For
    // example, 1920×1080 becomes 640×360, while 600×400 is returned unchanged.
    if (image.isNull() || std::max(image.width(), image.height()) <= kStoredPhotoSide)
        return image;
    return image.scaled(
        kStoredPhotoSide, kStoredPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

PhotoPanel::PhotoPanel(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    auto *previewBox = new QGroupBox(u"视频预览"_s, this);
    previewBox->setObjectName(u"previewBox"_s);
    m_previewStack = new QStackedWidget(previewBox);
    m_previewStack->setFixedSize(kViewSize);
    // Shown until a preview exists, and again after a failure, with a new text.
    m_previewNote = new QLabel(u"按“准备拍照”打开摄像头"_s, m_previewStack);
    m_previewNote->setObjectName(u"previewNote"_s);
    m_previewNote->setAlignment(Qt::AlignCenter);
    m_previewNote->setStyleSheet(u"background-color: #202020; color: #d0d0d0;"_s);
    m_previewStack->addWidget(m_previewNote);
    auto *previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(m_previewStack);

    auto *pictureBox = new QGroupBox(u"照片预览"_s, this);
    pictureBox->setObjectName(u"pictureBox"_s);
    m_picture = new QLabel(pictureBox);
    m_picture->setObjectName(u"picture"_s);
    m_picture->setFixedSize(kViewSize);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    auto *pictureLayout = new QVBoxLayout(pictureBox);
    pictureLayout->addWidget(m_picture);

    m_prepare = Button(u"btnPrepare"_s, u"准备拍照"_s, this);
    m_capture = Button(u"btnCapture"_s, u"拍照"_s, this);
    m_format = Button(u"btnFormat"_s, u"视频格式"_s, this);
    m_choose = Button(u"btnChoose"_s, u"选择图片"_s, this);
    m_source = Button(u"btnSource"_s, u"视频调整"_s, this);
    m_clear = Button(u"btnClear"_s, u"清除图片"_s, this);

    auto *views = new QHBoxLayout;
    views->addWidget(previewBox);
    views->addWidget(pictureBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_prepare, m_capture, m_format, m_choose, m_source, m_clear})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(views);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_prepare, &QPushButton::clicked, this, &PhotoPanel::prepareCamera);
    connect(m_capture, &QPushButton::clicked, this, &PhotoPanel::capture);
    connect(m_format, &QPushButton::clicked, this, &PhotoPanel::showFormatDialog);
    connect(m_choose, &QPushButton::clicked, this, &PhotoPanel::choosePicture);
    connect(m_source, &QPushButton::clicked, this, &PhotoPanel::showSourceDialog);
    connect(m_clear, &QPushButton::clicked, this, &PhotoPanel::clearPicture);

    Camera &camera = m_ctx.camera();
    // The camera is shared, so its signals matter here only after this panel has started it.
    connect(&camera, &Camera::activeChanged, this, [this](bool) {
        if (m_cameraStarted)
            updateButtons();
    });
    connect(&camera, &Camera::failed, this, [this] {
        if (!m_cameraStarted)
            return;
        m_previewNote->setText(u"摄像头无法打开"_s);
        m_previewStack->setCurrentWidget(m_previewNote);
        updateButtons();
    });
    connect(&camera, &Camera::captured, this, &PhotoPanel::captured);
    // Only the failure of this panel's own request is reported; other ids are ignored.
    connect(&camera, &Camera::captureFailed, this, [this](int id) {
        if (m_pendingCapture >= 0 && id == m_pendingCapture) {
            m_pendingCapture = -1;
            captureFailed();
        }
    });
    updateButtons();
}

PhotoPanel::~PhotoPanel()
{
    // Stops the camera only if this panel started it, and detaches the preview widget from it.
    stopCamera();
}

void PhotoPanel::setViewSize(const QSize &size)
{
    m_previewStack->setFixedSize(size);
    m_picture->setFixedSize(size);
    // Rescales the shown picture to the new label size, keeping the same image and bytes.
    if (!m_image.isNull())
        setPicture(m_image, m_jpeg);
}

void PhotoPanel::showStored(const StoredPhoto &photo)
{
    if (photo.isEmpty()) {
        clear();
        return;
    }
    // The stored format name picks the decoder. Bytes that do not decode leave the panel empty, as
    // an empty photo does.
    const QImage image = QImage::fromData(photo.data, photo.formatName().toLatin1().constData());
    if (image.isNull()) {
        clear();
        return;
    }
    // Only JPEG-kind bytes are kept, so jpegData() returns them untouched. A picture of any other
    // kind is encoded again when asked.
    setPicture(image, photo.kind == PhotoKind::Jpeg ? photo.data : QByteArray());
}

void PhotoPanel::clear()
{
    m_image = QImage();
    m_jpeg.clear();
    m_picture->clear();
}

QByteArray PhotoPanel::jpegData() const
{
    if (m_image.isNull())
        return {};
    if (!m_jpeg.isEmpty())
        return m_jpeg;
    // A picture with no bytes of its own is encoded at kJpegQuality on each call. An encoding
    // failure gives empty bytes.
    return EncodeJpeg(m_image);
}

bool PhotoPanel::cameraActive() const
{
    return m_cameraStarted && m_ctx.camera().isActive();
}

void PhotoPanel::prepareCamera()
{
    Camera &camera = m_ctx.camera();
    if (!camera.available()) {
        m_previewNote->setText(u"未找到摄像头"_s);
        m_previewStack->setCurrentWidget(m_previewNote);
        return;
    }
    // The preview widget is made once, on the first successful prepare, and reused after that.
    if (!m_video) {
        m_video = camera.createPreview(m_previewStack);
        if (!m_video) {
            m_previewNote->setText(u"摄像头无法打开"_s);
            m_previewStack->setCurrentWidget(m_previewNote);
            return;
        }
        m_video->setObjectName(u"videoPreview"_s);
        m_previewStack->addWidget(m_video);
    }
    // Set before start() so that activeChanged or failed signals that come during the start are
    // not ignored.
    m_cameraStarted = true;
    camera.setPreview(m_video);
    m_previewStack->setCurrentWidget(m_video);
    // The first camera, unless "视频调整" chose another one already.
    camera.start();
    updateButtons();
}

void PhotoPanel::stopCamera()
{
    if (!m_cameraStarted)
        return;
    m_cameraStarted = false;
    // Forgets any outstanding request, so a frame arriving after the stop is dropped by
    // captured().
    m_pendingCapture = -1;
    Camera &camera = m_ctx.camera();
    camera.stop();
    camera.setPreview(nullptr);
}

void PhotoPanel::capture()
{
    // A second "拍照" while one is still outstanding is refused with the same message as having no
    // camera.
    if (!cameraActive() || m_pendingCapture >= 0) {
        captureFailed();
        return;
    }
    // A negative id means the camera refused the request at once.
    m_pendingCapture = m_ctx.camera().capture();
    if (m_pendingCapture < 0)
        captureFailed();
}

void PhotoPanel::captured(int id, const QImage &frame)
{
    // Frames for requests this panel did not make, or already gave up on, are ignored.
    if (m_pendingCapture < 0 || id != m_pendingCapture)
        return;
    m_pendingCapture = -1;
    // The frame passes through the two capture files in the home folder; the shown picture is
    // what was read back from Capture.jpg, so it is exactly what will be stored.
    const QString bmpPath = AppPaths::file(kCaptureBmp);
    const QString jpgPath = AppPaths::file(kCaptureJpg);
    if (frame.isNull() || !frame.save(bmpPath, "BMP")) {
        captureFailed();
        return;
    }
    // The bitmap is read back from disk and cut down to the stored size before it is written as
    // JPEG.
    const QImage bitmap = StoredPhotoImage(QImage(bmpPath, "BMP"));
    if (bitmap.isNull() || !bitmap.save(jpgPath, "JPG", kJpegQuality)) {
        captureFailed();
        return;
    }
    QFile file(jpgPath);
    if (!file.open(QIODevice::ReadOnly)) {
        captureFailed();
        return;
    }
    // The picture is decoded from the file's bytes. Those same bytes become m_jpeg, so jpegData()
    // returns exactly the file.
    const QByteArray jpeg = file.readAll();
    const QImage image = QImage::fromData(jpeg, "JPG");
    if (image.isNull()) {
        captureFailed();
        return;
    }
    setPicture(image, jpeg);
    emit photoChanged();
}

void PhotoPanel::captureFailed()
{
    m_ctx.prompt().info(this, kTip, u"拍摄照片失败"_s);
}

void PhotoPanel::choosePicture()
{
    const QString path =
        m_ctx.files().openFile(this, u"选择图片"_s, AppPaths::home(), u"JPEG Image File (*.jpg)"_s);
    if (path.isEmpty())
        return;
    QFile file(path);
    QByteArray bytes;
    // An unreadable file leaves `bytes` empty. The reader then gives a null image, and the
    // operator is told to choose again.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The file's content, not its extension, decides how it is decoded.
    reader.setDecideFormatFromContent(true);
    // A phone photo stands upright as its camera noted it.
    reader.setAutoTransform(true);
    const QImage read = reader.read();
    if (read.isNull()) {
        m_ctx.prompt().info(this, kTip, u"所选文件不是有效的图片，请重新选择"_s);
        return;
    }
    const QImage image = StoredPhotoImage(read);
    // A small upright JPEG file is kept as it is; any other picture is stored as a small JPEG.
    const bool keepFile = LooksLikeJpeg(bytes) && image.size() == read.size()
                          && reader.transformation() == QImageIOHandler::TransformationNone;
    setPicture(image, keepFile ? bytes : QByteArray());
    emit photoChanged();
}

void PhotoPanel::clearPicture()
{
    // With nothing shown there is nothing to clear, and no photoCleared is emitted.
    if (!hasPhoto())
        return;
    clear();
    emit photoCleared();
}

void PhotoPanel::showFormatDialog()
{
    // Both camera dialogs act only on a camera this panel started.
    if (m_cameraStarted)
        m_ctx.camera().showFormatDialog(this);
}

void PhotoPanel::showSourceDialog()
{
    if (m_cameraStarted)
        m_ctx.camera().showSourceDialog(this);
}

void PhotoPanel::setPicture(const QImage &image, const QByteArray &jpeg)
{
    m_image = image;
    m_jpeg = jpeg;
    // The label shows a copy scaled to fit, keeping the aspect ratio. m_image keeps the
    // stored-size picture.
    m_picture->setPixmap(QPixmap::fromImage(
        image.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PhotoPanel::updateButtons()
{
    // The camera's own dialogs need an open camera; "拍照" stays available and says so when
    // there is none.
    const bool open = m_cameraStarted && m_ctx.camera().isOpen();
    m_format->setEnabled(open);
    m_source->setEnabled(open);
}

} // namespace mv
