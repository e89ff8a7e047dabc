// bench_db_rows.h — the read the database benchmarks time through the connection class: every
// row of the table they fill, id and label.
#pragma once
#include "database/UZIMdb.h"

namespace bench {

// Reads id and label of every row of t through the connection; the sum of the ids and the
// labels' lengths, for the benchmark to keep.
inline long ReadAllRows(CZIMdb& db)
{
    long sum = 0;
    db.Execf(const_cast<char*>("SELECT id, label FROM t"));
    CString label;
    while (db.NextRow() == 0) {
        long id = 0;
        db.GetCurColAsLong(id);
        db.GetCurColAsString(label);
        sum += id + label.Len();
    }
    return sum;
}

}  // namespace bench
