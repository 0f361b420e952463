/*
 * load() decodes the PCM data that WavFile reads into one float vector per channel, and every
 * measurement works only on those vectors. tone() removes the mean of the chosen frame range, then
 * measures RMS, peak and a frequency from rising zero crossings. discontinuities() scales its
 * thresholds by the whole-channel peak from tone() and scans every sample for a miss of the sine
 * recurrence or a long quiet stretch.
 */
#include "fakes/wavanalysis.h"

#include <QtEndian>

#include <cmath>

bool WavAnalysis::load(const QString &path)
{
    // Cleared first so that a failed load leaves no samples from an earlier file.
    m_channels.clear();
    m_frames = 0;
    QByteArray data;
    if (!WavFile::read(path, &m_info, &data, &m_error))
        return false;
    const WavFile::Format &f = m_info.format;
    if (m_info.formatTag != 1 || (f.bitsPerSample != 8 && f.bitsPerSample != 16) || f.channels < 1 ||
        f.sampleRate <= 0) {
        m_error = QStringLiteral("not 8- or 16-bit PCM (tag %1, %2 bits, %3 channels)")
                      .arg(m_info.formatTag)
                      .arg(f.bitsPerSample)
                      .arg(f.channels);
        return false;
    }
    const int align = f.blockAlign();
    // Integer division drops a trailing partial frame: 4-byte frames and 10 data bytes give 2
    // frames.
    m_frames = data.size() / align;
    m_channels.assign(size_t(f.channels), std::vector<float>(size_t(m_frames)));
    const char *p = data.constData();
    for (qint64 i = 0; i < m_frames; ++i) {
        for (int c = 0; c < f.channels; ++c) {
            float v;
            // For 8-bit, byte 0 gives -1.0 and 255 gives 0.9921875; for 16-bit, -32768 gives -1.0.
            if (f.bitsPerSample == 8)
                v = (float(quint8(*p)) - 128.0f) / 128.0f;
            else
                v = float(qFromLittleEndian<qint16>(p)) / 32768.0f;
            // Samples are interleaved, so p moves through every channel of one frame before the
            // next frame.
            p += f.bitsPerSample / 8;
            m_channels[size_t(c)][size_t(i)] = v;
        }
    }
    return true;
}

WavAnalysis::Tone WavAnalysis::tone(int channel, qint64 from, qint64 count) const
{
    Tone result;
    if (channel < 0 || channel >= channels() || from < 0 || from >= m_frames)
        return result;
    const qint64 end = count < 0 ? m_frames : qMin(m_frames, from + count);
    const std::vector<float> &x = m_channels[size_t(channel)];
    double mean = 0;
    for (qint64 i = from; i < end; ++i)
        mean += x[size_t(i)];
    mean /= double(end - from);
    double sum = 0;
    for (qint64 i = from; i < end; ++i) {
        const double v = x[size_t(i)] - mean;
        sum += v * v;
        result.peak = qMax(result.peak, std::abs(v));
    }
    result.rms = std::sqrt(sum / double(end - from));

    // Rising zero crossings, with hysteresis so that noise near zero is not counted twice; the
    // crossing time is interpolated between the two samples around it.
    const double hysteresis = 0.1 * result.peak;
    bool armed = false;
    double first = -1;
    double last = -1;
    qint64 crossings = 0;
    for (qint64 i = from + 1; i < end; ++i) {
        const double a = x[size_t(i - 1)] - mean;
        const double b = x[size_t(i)] - mean;
        // Only a dip below -10% of the peak arms the next crossing, so wobble around zero right
        // after a crossing is not counted again.
        if (b < -hysteresis)
            armed = true;
        if (armed && a < 0 && b >= 0) {
            // Linear interpolation: a = -0.2 and b = 0.6 put the crossing a quarter of the way
            // past frame i-1.
            const double t = double(i - 1) + (-a) / (b - a);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
            armed = false;
        }
    }
    if (crossings >= 2 && last > first)
        result.frequency = double(crossings - 1) * sampleRate() / (last - first);
    return result;
}

QList<qint64> WavAnalysis::discontinuities(double frequency, int channel, double tolerance) const
{
    QList<qint64> breaks;
    if (channel < 0 || channel >= channels() || m_frames < 3 || frequency <= 0)
        return breaks;
    const std::vector<float> &x = m_channels[size_t(channel)];
    const Tone t = tone(channel);
    if (t.peak <= 0) {
        breaks.append(0); // no tone at all
        return breaks;
    }
    const double k = 2.0 * std::cos(2.0 * M_PI * frequency / sampleRate());
    const double limit = tolerance * t.peak;
    // At 44100 Hz and 1000 Hz the period is ceil(44.1) = 45 frames; it is never less than 2.
    const qint64 period = qMax<qint64>(2, qint64(std::ceil(sampleRate() / frequency)));
    // Starting more than a period before frame 0 lets the first miss be reported, even one at
    // frame 2.
    qint64 lastBreak = -period - 1;
    qint64 quietRun = 0;
    auto report = [&](qint64 frame) {
        if (frame - lastBreak > period)
            breaks.append(frame);
        // lastBreak moves on every miss, reported or not, so a run of misses each within a period
        // of the one before gives only its first frame.
        lastBreak = frame;
    };
    for (qint64 n = 2; n < m_frames; ++n) {
        const double residual = x[size_t(n)] - k * x[size_t(n - 1)] + x[size_t(n - 2)];
        if (std::abs(residual) > limit)
            report(n);
        quietRun = std::abs(x[size_t(n)]) < 0.05 * t.peak ? quietRun + 1 : 0;
        // The equality fires once per quiet stretch, at the moment it grows longer than one
        // period.
        if (quietRun == period + 1)
            report(n);
    }
    return breaks;
}
