/*
 * Plays one short WAV sound at a time on the default output, dropping any earlier sound first. The
 * header is read here to check the format. The connection is made at the first sound and then
 * kept. The play stream is made, kept and destroyed only while the connection's lock is held.
 */
#include "platform/audio/pulsesoundplayer.h"

#include "platform/audio/mcicommand.h"
#include "platform/audio/pulseconnection.h"
#include "platform/audio/pulseplaystream.h"
#include "platform/audio/wavfile.h"
#include "platform/resources.h"

#include <QFile>

PulseSoundPlayer::PulseSoundPlayer()
{
    // The buttons' sounds are compiled in (":/sounds/click.wav").
    registerResources();
}

PulseSoundPlayer::~PulseSoundPlayer()
{
    stop();
}

void PulseSoundPlayer::play(const QString &path)
{
    // A new sound cuts off the one still playing.
    stop();

    WavFile::Info info;
    {
        // The file is closed at the end of this block; the play stream reads the samples itself,
        // from the path and the data range found here.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !WavFile::readHeader(&file, &info))
            return;
    }
    // The playback stream takes 8-bit unsigned and 16-bit signed samples; anything else stays silent.
    const WavFile::Format &format = info.format;
    // Format tag 1 is plain PCM, so compressed and float data are left silent.
    if (info.formatTag != 1 || !format.isValid() || (format.bitsPerSample != 8 && format.bitsPerSample != 16))
        return;

    if (!m_connection)
        m_connection = std::make_unique<PulseConnection>();
    PulseConnection::Locker lock(m_connection.get());
    QString error;
    if (!m_connection->connect(TimeoutMs, &error))
        return;
    auto stream = std::make_unique<PulsePlayStream>(m_connection.get());
    if (stream->start(path, info.dataOffset, info.dataOffset + info.dataSize, format, TimeoutMs, &error) !=
        Mci::Ok)
        return;
    // Kept only once it runs, so after a failed start isPlaying reports false.
    m_stream = std::move(stream);
}

bool PulseSoundPlayer::isPlaying() const
{
    if (!m_stream)
        return false;
    PulseConnection::Locker lock(m_connection.get());
    // The stream stays in place after it finishes, until stop or the next play, so the answer
    // comes from the stream.
    return !m_stream->hasFinished();
}

void PulseSoundPlayer::stop()
{
    if (!m_stream)
        return;
    PulseConnection::Locker lock(m_connection.get());
    m_stream.reset();
}
