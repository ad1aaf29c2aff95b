#pragma once
#include "platform/StreamHeaders.h"

#include <QString>

// Where a stream is handed to be watched: today a player program of the user's, later perhaps one
// embedded in the window. Only a network stream's address and its headers ever reach it.
class MediaPlayer
{
public:
    struct Result
    {
        enum class Status { Started, Refused, NoPlayer, Failed };
        Status status = Status::Failed;
        // What the user is told: the player used (and what it could not take), or why nothing
        // started and what to do.
        QString message;

        bool started() const { return status == Status::Started; }
    };

    virtual ~MediaPlayer() = default;
    virtual Result play(const QString &address, const StreamHeaders &headers) = 0;
};
