/*
 * Turns the program's arguments into a CommandLine, or throws std::invalid_argument with a message
 * naming what is wrong. Arguments are read as flag and value pairs, each checked as it is met, and
 * the options that must be present are checked only after the last pair.
 */
#include "app/CommandLine.h"

#include "db/Database.h"

#include <stdexcept>

const char* CommandLine::usage()
{
    return "usage: tavorin-service --port N (--db PATH | --database postgresql://USER@HOST:PORT/NAME)"
           " [--seed demo|scale] [--host 127.0.0.1]";
}

CommandLine CommandLine::parse(int argc, char** argv)
{
    CommandLine line;
    // Kept apart from line.port because 0 is both the default and an accepted port.
    bool portGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc)
            throw std::invalid_argument(flag + " needs a value");
        const std::string value = argv[++i];
        if (flag == "--port") {
            size_t used = 0;
            int port = -1;
            try {
                port = std::stoi(value, &used);
            } catch (const std::exception&) {
            }
            // A failed conversion leaves port at -1, so empty or oversized text ends here too. For
            // "80x", stoi reads 80 but used is 2 against a size of 3.
            if (used != value.size() || port < 0 || port > 65535)
                throw std::invalid_argument("--port must be a number from 0 to 65535");
            line.port = port;
            portGiven = true;
        } else if (flag == "--db") {
            // Both flags fill the same field, so giving either one twice is refused as well.
            if (!line.databasePath.empty())
                throw std::invalid_argument("give one of --db and --database");
            line.databasePath = value;
        } else if (flag == "--database") {
            if (!line.databasePath.empty())
                throw std::invalid_argument("give one of --db and --database");
            if (!Database::isPostgresAddress(value))
                throw std::invalid_argument("--database must be a postgresql:// address");
            line.databasePath = value;
        } else if (flag == "--seed") {
            if (value != "demo" && value != "scale")
                throw std::invalid_argument("--seed must be demo or scale");
            line.seed = value;
        } else if (flag == "--host") {
            line.host = value;
        } else {
            throw std::invalid_argument("unknown option " + flag);
        }
    }
    if (!portGiven)
        throw std::invalid_argument("--port is required");
    if (line.databasePath.empty())
        throw std::invalid_argument("--db or --database is required");
    return line;
}
