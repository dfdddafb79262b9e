#pragma once

class QString;
class QTimer;

namespace zol {

class DNSLookup1;
class EngineRun;
class URLParser;

// Admission under the connection limit and the host look-ups of pages, redirects and
// favicons. The timers, queues and look-up objects are the run's (EngineRun): they live as
// long as it does.
namespace Admission {

// Made with the run: its nine favicon look-up slots.
void CreateLookupSlots(EngineRun& run);
// The admission timer's pass.
void Submitter_Action();
// The pass for the one place a page's end has just freed, run at once from the page's own
// handler, so that the next request is on its way before the ended page is analysed. It runs
// only where the pass neither yields nor hands over to the download launcher (one place free,
// the next shelf a page); otherwise the pass from the event loop fills the place.
void AdmitNext();
// Arms a timer to repeat every 500 ms.
bool Restart(QTimer* timer);
void LookupPage(int shelf, URLParser& parser);
void NSLookup_GotAddress(DNSLookup1* lookup, const QString& address, int index, int count);
void NSLookup_Error(DNSLookup1* lookup);
// Takes an answered page look-up out of the page engine's Lookups and deletes it.
void DropPageLookup(DNSLookup1* lookup);
void GotIPError(int shelf);
// The re-look-up and favicon look-up timers' actions.
void Resub_Action();
void Favsub_Action();
bool LookupFavi(const QString& host, int shelf);
void FavLookup_GotAddress(int slot, const QString& address, int index, int count);
void FavLookup_Error(int slot);
void GotIP4Favi(const QString& address, int shelf);

// The program quits: no shelf is admitted from now on, the timers stop and the fetches under
// way end.
void EndForQuit();

}  // namespace Admission

}  // namespace zol
