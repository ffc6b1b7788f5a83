/*
 * The exception that storage code throws when SQLite reports a failure.
 */
#pragma once
#include <stdexcept>

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
