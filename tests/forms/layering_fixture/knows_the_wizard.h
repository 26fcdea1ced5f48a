#pragma once
// A header that breaks the layering: the check must name it.
#include "forms/form.h"
#include "wizard/Tformmj.h"
