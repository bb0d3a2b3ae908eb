/*
 * Keeps the one shower ShowReport calls; it stays empty until start-up assigns it.
 */
#include "reports/ReportWindows.h"

namespace reports {

ChildShower& ChildWindows() {
    static ChildShower shower;
    return shower;
}

}  // namespace reports
