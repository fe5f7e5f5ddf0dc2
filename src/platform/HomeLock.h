#pragma once

#include <QString>

#include <memory>

namespace platform {

// One running copy of the application per home: a lock on a file in the home's Library
// folder, held while the copy runs. The system lets it go when the process ends however it
// ends (a crash, a kill), so no lock is ever left behind by a copy that is gone; and the
// file is never handed to programs the application starts.
class HomeLock {
public:
    enum class Outcome {
        Taken, // this copy holds the home
        HeldElsewhere, // another running process holds it
        Unavailable, // the home's file system took no lock (`problem` says why)
    };

    static const QString FileName; // "Running.lock", in the home's Library folder

    // Takes the lock of the home; null unless the outcome is Taken.
    static std::unique_ptr<HomeLock> take(
        const QString& home, Outcome* outcome, QString* problem = nullptr);
    // Whether a running process holds the home's lock; looking takes nothing.
    static bool isHeld(const QString& home);

    ~HomeLock(); // lets the home go
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

private:
    explicit HomeLock(int descriptor);
    int m_descriptor;
};

} // namespace platform
