#include "pdfwriter.h"
