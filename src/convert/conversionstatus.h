#pragma once

#include <QObject>
#include <QString>

// What the conversion window shows, kept apart from the window: the encoder watch updates it
// whether or not the window is on screen, and the window binds to it while it is shown.
//
// Lines 1 to 4 are the window's status lines Label8, Label1, Label2 and Label3.
class ConversionStatus : public QObject
{
    Q_OBJECT
public:
    explicit ConversionStatus(QObject *parent = nullptr);

    // Back to the texts of a conversion that has just started: "Saving wav complete",
    // "Currently converting Wav to MP3.....Please wait", lines 3 and 4 hidden, file buttons
    // disabled, no progress. formatName is the compressed format's ("MP3", "FLAC", "Opus").
    void reset(const QString &formatName = QStringLiteral("MP3"));
    void setProgress(int percent);
    // What the encoder expects the conversion still to take ("0:42", "1:02:03"); empty when it has
    // not said, or once it is done.
    void setTimeLeft(const QString &timeLeft);
    // The MP3 path the hidden "File Location: " line would show (Label5).
    void setFileLocation(const QString &path);
    // The encoder finished and its MP3 is there: "Done", "Conversion Complete", file buttons on.
    void showDone();
    // The source WAV is gone after a good conversion: "Temporary wav file deleted".
    void showWavDeleted();
    // The WAV the user chose to convert went to the Trash after a good conversion.
    void showWavTrashed();
    // The conversion failed: "Failed" on line 2 and, when there is one, the encoder's error on
    // line 3. The file buttons stay disabled, since there is no file to offer.
    void showFailed(const QString &errorLine);
    // Asks a shown window to close (the unattended run goes on when it does).
    void requestClose();

    QString lineText(int line) const;
    bool isLineVisible(int line) const;
    bool areFileButtonsEnabled() const;
    int progress() const;
    QString timeLeft() const { return m_timeLeft; }
    QString fileLocation() const;

    static QString savingCompleteText();
    static QString pleaseWaitText(const QString &formatName = QStringLiteral("MP3"));
    static QString doneText(const QString &formatName = QStringLiteral("MP3"));
    static QString failedText(const QString &formatName = QStringLiteral("MP3"));
    static QString conversionCompleteText();
    static QString wavDeletedText();
    static QString wavTrashedText();

signals:
    void changed();
    void closeRequested();

private:
    QString m_text[4];
    bool m_visible[4] = {true, true, false, false};
    bool m_fileButtons = false;
    int m_progress = 0;
    QString m_timeLeft;
    QString m_fileLocation;
    QString m_formatName = QStringLiteral("MP3");
};
