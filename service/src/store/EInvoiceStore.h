#pragma once
// The e-invoice details a final B2B bill receives once the invoice
// registration portal has registered it: the IRN, the acknowledgement and
// the signed QR text, kept beside the bill and printed on it from then on.
#include "store/Workspace.h"

#include <string>

struct EInvoiceDetails {
    std::string irn;
    std::string ackNo;
    std::string ackDate;
    std::string signedQrCode;
};

struct EInvoiceAttach {
    // Attached covers details sent again unchanged: a registration answer
    // forwarded twice is still one registration.
    enum class Outcome { Attached, SaleNotFound, NotFinal, OtherDetails };
    Outcome outcome = Outcome::Attached;
};

class Database;

class EInvoiceStore {
public:
    explicit EInvoiceStore(Database& db) : m_db(db) {}

    // An IRN, once registered, is the bill's for good: other details for a
    // bill that has them already are refused, never written over.
    EInvoiceAttach attach(const Workspace& workspace, long long saleId, const EInvoiceDetails& details);

private:
    Database& m_db;
};
