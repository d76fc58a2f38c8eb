// SPDX-License-Identifier: MIT
// Runs a piece of a test in a forked child, for faults that belong to a process: its user, its
// environment, its limits or its mount namespace. What the child saw comes back as strings.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace ChildProcess {

inline constexpr int kSkipExit = 77;
// The child's exit status when any other exception escaped its body: it must never return into
// the test program's own code, which would go on running the parent's tests in the child.
inline constexpr int kThrewExit = 78;

struct Outcome {
    std::vector<std::string> fields;
    std::string skipReason;  // set when the child could not set up its case
    int status = 0;          // as waitpid gives it
};

inline void SendField(int fd, const std::string& field) {
    const std::uint64_t size = field.size();
    if (write(fd, &size, sizeof size) != sizeof size ||
        write(fd, field.data(), field.size()) != static_cast<ssize_t>(field.size())) {
        _exit(3);
    }
}

// Runs body in a child; body returns the fields, or throws a string to skip with that reason.
// A child that dies, or that any other exception escapes, is reported as a test failure (with
// the exception's message), unless mayDie.
inline Outcome InChild(const std::function<std::vector<std::string>()>& body, bool mayDie = false) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {{}, "no pipe", 0};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        try {
            for (const auto& field : body()) SendField(pipeEnds[1], field);
        } catch (const std::string& reason) {
            SendField(pipeEnds[1], reason);
            _exit(kSkipExit);
        } catch (const std::exception& e) {
            SendField(pipeEnds[1], std::string("an exception escaped the child: ") + e.what());
            _exit(kThrewExit);
        } catch (...) {
            SendField(pipeEnds[1], "an exception escaped the child");
            _exit(kThrewExit);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::vector<std::string> fields;
    std::uint64_t size;
    while (read(pipeEnds[0], &size, sizeof size) == sizeof size) {
        std::string field(size, '\0');
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = read(pipeEnds[0], field.data() + got, size - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        fields.push_back(field);
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipExit) {
        return {{}, fields.empty() ? "skipped" : fields[0], status};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kThrewExit) {
        ADD_FAILURE() << (fields.empty() ? "an exception escaped the child" : fields.back());
        return {{}, "", status};
    }
    if (!mayDie) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    return {fields, "", status};
}

}  // namespace ChildProcess
