#pragma once

#include <QString>

#include <functional>

// The command-string channel to the recording device (alias `capture`). The recorder speaks to the
// sound hardware only through it: one command string in, a result code (0 = success) and, for
// status commands, an answer text out.
class MciChannel
{
public:
    virtual ~MciChannel() = default;

    virtual int sendCommand(const QString &command, QString *answer = nullptr) = 0;
    // A readable text for a result code returned by sendCommand().
    virtual QString errorText(int code) const = 0;
    // Called from the owner thread's event loop when a capture ends without "stop capture": the
    // source or the sound server went away, or the take could not grow. Everything captured before
    // stays in the take; result is the code that errorText() explains. An empty handler removes it.
    virtual void setCaptureEndedHandler(std::function<void(int result)> handler) = 0;
};
