#pragma once

#include "common/ChildProcess.h"
#include "common/TestSupport.h"

#include <QString>

#include <string>

namespace cloudstoretest {

// Another machine: the store manager of a second application with the home and the cloud
// folder given, run as a child of the test (CloudPeerChild.FollowsCommands). It follows
// commands read line by line from its input and answers on its output:
//   insert|update <id> <name> <mtime>  -> "done <id>"
//   delete <id>                        -> "done <id>"
//   insertMany <prefix> <count>        -> "done <prefix>" once it has saved rows
//                                         <prefix>001 on, one save each
//   wait <id> <name>                   -> "seen <id> <name> <imports so far>" once it has it
//                                         and an import has been announced
//   gone <id>                          -> "gone <id>" once it has no such object
//   count <prefix> <count>             -> "counted <prefix> <count>" once it holds exactly
//                                         that many rows whose id starts so, each id once
//   quit
class CloudPeerMachine {
public:
    static constexpr char HomeVariable[] = "KIVOTAB_PEER_HOME";

    CloudPeerMachine(const QString& home, const QString& cloud)
    {
        m_process.setEnvironment(HomeVariable, home);
        m_process.setEnvironment("KIVOTAB_CLOUD", cloud);
        m_started = m_process.startTests("CloudPeerChild.FollowsCommands");
    }
    bool started() const { return m_started; }
    void send(const QString& command) { m_process.write((command + '\n').toUtf8()); }
    // The first line of output that starts with `prefix`, of what came since the last one
    // found.
    QString expect(const QString& prefix, int timeoutMs = 30000)
    {
        QString found;
        testsupport::waitUntil(
            [&] {
                const QByteArray& output = m_process.standardOutput();
                const QStringList lines = QString::fromUtf8(output.mid(m_read)).split('\n');
                for (const QString& line : lines) {
                    if (line.startsWith(prefix)) {
                        found = line;
                        m_read = output.size();
                        return true;
                    }
                }
                return !m_process.running();
            },
            timeoutMs);
        return found;
    }
    // Sends the command and waits for the answer that starts so; false when none came.
    bool ask(const QString& command, const QString& answer, int timeoutMs = 60000)
    {
        send(command);
        return !expect(answer, timeoutMs).isEmpty();
    }
    bool quit()
    {
        send("quit");
        m_process.closeInput();
        return m_process.waitForExit(60000) && m_process.exited() && m_process.exitCode() == 0;
    }
    // How it ended, if it has, and all it printed.
    std::string report() { return m_process.report(); }

private:
    testsupport::ChildProcess m_process;
    qsizetype m_read = 0;
    bool m_started = false;
};

} // namespace cloudstoretest
