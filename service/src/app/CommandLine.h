#pragma once
#include <optional>
#include <string>

struct CommandLine {
    std::string host = "127.0.0.1";
    int port = 0;
    // An SQLite file (--db PATH) or a PostgreSQL address (--database postgresql://…).
    std::string databasePath;
    std::string seed; // empty, "demo" or "scale"

    // Throws std::invalid_argument with a message fit for the user.
    static CommandLine parse(int argc, char** argv);
    static const char* usage();
};
