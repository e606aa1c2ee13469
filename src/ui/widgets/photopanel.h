#pragma once

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include "core/members/photo.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace mv {

class AppContext;

// The photo part of the member and charge-item editors: the webcam preview ("视频预览"), the
// picture ("照片预览") and the buttons "准备拍照", "拍照", "视频格式", "选择图片", "视频调整" and
// "清除图片". The panel only shows and takes pictures; the editor writes jpegData() when it saves
// and reacts to photoCleared() itself.
//
// A frame taken by "拍照" is written as Capture.bmp in the home folder, converted to JPEG and
// written as Capture.jpg there, then read back from that file.
//
// Pictures are stored small: every member row and every list that reads it carries the bytes,
// so a camera frame or a chosen phone photo is scaled to at most kStoredPhotoSide pixels on its
// long side before it is kept.
inline constexpr int kStoredPhotoSide = 640;

// The picture as it is stored: at most kStoredPhotoSide pixels on the long side (never enlarged).
QImage StoredPhotoImage(const QImage &image);

class PhotoPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PhotoPanel(AppContext &ctx, QWidget *parent = nullptr);
    ~PhotoPanel() override;

    // The size of the camera view and of the picture view (320 by 240 unless set).
    void setViewSize(const QSize &size);
    // Shows a stored picture by its flag; nothing for an empty one or bytes that do not decode.
    void showStored(const StoredPhoto &photo);
    // Removes the shown picture without signalling.
    void clear();
    bool hasPhoto() const
    {
        return !m_image.isNull();
    }
    QImage image() const
    {
        return m_image;
    }
    // The shown picture as JPEG bytes: a small JPEG file's own bytes, anything else encoded.
    // Empty when no picture is shown.
    QByteArray jpegData() const;
    bool cameraActive() const;

    // The operations of the buttons.
    void prepareCamera();
    void capture();
    void choosePicture();
    void clearPicture();
    void showFormatDialog();
    void showSourceDialog();

signals:
    // "清除图片" removed the shown picture.
    void photoCleared();
    // A new picture is shown (captured or chosen).
    void photoChanged();

private:
    void stopCamera();
    void captured(int id, const QImage &frame);
    void captureFailed();
    void setPicture(const QImage &image, const QByteArray &jpeg);
    void updateButtons();

    AppContext &m_ctx;
    QStackedWidget *m_previewStack = nullptr;
    QLabel *m_previewNote = nullptr;
    QWidget *m_video = nullptr; // the camera's preview, made when a camera is first prepared
    QLabel *m_picture = nullptr;
    QPushButton *m_prepare = nullptr;
    QPushButton *m_capture = nullptr;
    QPushButton *m_format = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_source = nullptr;
    QPushButton *m_clear = nullptr;

    // The program's camera, borrowed from "准备拍照" until the panel goes.
    bool m_cameraStarted = false;
    int m_pendingCapture = -1;

    QImage m_image;
    QByteArray m_jpeg; // the JPEG bytes behind m_image, when it came from JPEG bytes
};

} // namespace mv
