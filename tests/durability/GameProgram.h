// Starting the game program itself as a child process, for tests of what a whole run does.
#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Starts the game program with `args`, its standard output and error going to `output`
// ("/dev/null" to discard them). The process id, or -1.
inline pid_t StartGame(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
    std::vector<std::string> all = {SUSHI_GAME_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The wait status of the game, or -1 when waiting fails.
inline int WaitGame(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid ? status : -1;
}

// Like WaitGame, but a run still going after `guard` is killed and reported as -2: a hang then
// fails its test instead of holding the whole suite.
inline int WaitGameAtMost(pid_t pid, std::chrono::seconds guard) {
    auto end = std::chrono::steady_clock::now() + guard;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -2;
}
