// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef INTERRUPTCLEANUP_H
#define INTERRUPTCLEANUP_H

#include <QByteArray>

// What a signal that ends the process (see removePartFilesOnInterrupt()) undoes first: part
// files to remove, and while several parts are put in place, the old files to bring back. As
// many at once as a run needs (a book cut into hundreds of parts holds them all until its end).
// Kept where a signal handler reaches them without a lock or an allocation: entries are made in
// the ordinary way, chained for good and used again once let go.
namespace InterruptCleanup {

struct Entry;

// From now until let go, a signal removes `path`. Null when it cannot be kept (Windows).
Entry *removeOnInterrupt(const QByteArray &path);
// From now until let go, a signal renames `backup` over `target` and removes what is left of
// `backup` (nothing, unless the two were one file already).
Entry *restoreOnInterrupt(const QByteArray &backup, const QByteArray &target);
// The signal no longer touches the entry's files; null is let go at once.
void letGo(Entry *entry);

// Puts the handler in place for SIGINT, SIGHUP and SIGTERM, unless the process was started to
// ignore the signal.
void install();

} // namespace InterruptCleanup

#endif
