#pragma once
#include <stdexcept>

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another transaction's writes clashed with this one's (a serialization
// failure or a deadlock): the whole transaction may run again.
class TransactionConflict : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A unique key was taken by another transaction that committed while this one
// ran (a race no lock orders): run again, the whole transaction finds that row.
class UniqueKeyTaken : public TransactionConflict {
public:
    using TransactionConflict::TransactionConflict;
};

// The database server cannot be reached (refused, dropped, shutting down).
class DatabaseUnavailable : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};
