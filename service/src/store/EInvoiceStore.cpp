/*
 * Writes the registration details onto a final sale at most once, with the sale locked from the
 * first read to the commit. The checks run in order: the sale must exist in the workspace, then be
 * final, then have no IRN yet.
 */
#include "store/EInvoiceStore.h"

#include "db/Database.h"
#include "db/Statement.h"

EInvoiceAttach EInvoiceStore::attach(const Workspace& workspace, long long saleId, const EInvoiceDetails& details)
{
    return m_db.transaction([&]() -> EInvoiceAttach {
        m_db.lockUntilCommit("sale", saleId);
        using Outcome = EInvoiceAttach::Outcome;
        Statement query(m_db,
            "SELECT status, irn, ack_no, ack_date, signed_qr_code FROM sales WHERE id = ? AND store_id = ? AND module_code = ?");
        query.bind(1, saleId).bind(2, workspace.storeId).bind(3, workspace.moduleCode);
        if (!query.step())
            return { Outcome::SaleNotFound };
        if (query.text(0) != "final")
            return { Outcome::NotFinal };
        const EInvoiceDetails stored { query.text(1), query.text(2), query.text(3), query.text(4) };
        if (!stored.irn.empty()) {
            // All four values must match: the same IRN with another acknowledgement date answers
            // OtherDetails, and nothing is written.
            const bool same = stored.irn == details.irn && stored.ackNo == details.ackNo && stored.ackDate == details.ackDate
                && stored.signedQrCode == details.signedQrCode;
            return { same ? Outcome::Attached : Outcome::OtherDetails };
        }
        // The id alone is enough here, as the read above matched store and module under the same
        // lock.
        Statement change(m_db, "UPDATE sales SET irn = ?, ack_no = ?, ack_date = ?, signed_qr_code = ? WHERE id = ?");
        change.bind(1, details.irn).bind(2, details.ackNo).bind(3, details.ackDate).bind(4, details.signedQrCode)
            .bind(5, saleId).run();
        return { Outcome::Attached };
    });
}
