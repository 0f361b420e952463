#pragma once

#include <QWidget>

class QLabel;

// A small window with a picture, an explanation under it and "Close This Window", which closes
// this window only. It deletes itself when closed.
class ScreenshotWindow : public QWidget
{
    Q_OBJECT
public:
    ScreenshotWindow(const QString &title, const QString &picture, const QString &explanation,
                     QWidget *parent = nullptr);

    QString explanation() const;
    // The picture is there (a missing resource would leave the frame empty).
    bool hasPicture() const;

private:
    QLabel *m_picture;
    QLabel *m_explanation;
};
