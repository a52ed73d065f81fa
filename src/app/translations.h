// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRANSLATIONS_H
#define TRANSLATIONS_H

// Installs the application's translation for the user's language, or else the English one,
// which gives the source texts their plural forms. Call once, after the application object
// exists.
void installTranslations();

#endif
