#include "tests/frontends/win32/reader_check.h"

#include <oleacc.h>

#include <string>

#include "forms/button.h"
#include "forms/combo_box.h"
#include "forms/edit.h"
#include "forms/image.h"
#include "forms/label.h"
#include "forms/list_box.h"
#include "forms/progress_bar.h"
#include "forms/win32/wide_text.h"
#include "tests/frontends/reader_name.h"

namespace kst_test {
namespace {

using forms::win32::WideToCp1252;

// The role a screen reader must be told for each kind of control.
long ExpectedRole(const forms::Control& control) {
  if (dynamic_cast<const forms::Label*>(&control)) return ROLE_SYSTEM_STATICTEXT;
  if (dynamic_cast<const forms::Button*>(&control)) return ROLE_SYSTEM_PUSHBUTTON;
  if (dynamic_cast<const forms::Edit*>(&control)) return ROLE_SYSTEM_TEXT;
  if (dynamic_cast<const forms::ListBox*>(&control)) return ROLE_SYSTEM_LIST;
  if (dynamic_cast<const forms::ComboBox*>(&control)) return ROLE_SYSTEM_COMBOBOX;
  if (dynamic_cast<const forms::ProgressBar*>(&control)) return ROLE_SYSTEM_PROGRESSBAR;
  if (dynamic_cast<const forms::Image*>(&control)) return ROLE_SYSTEM_GRAPHIC;
  return 0;
}

// Wine's oleacc answers for buttons, static texts, list and combo boxes and
// progress bars with its generic client object, whose role is
// ROLE_SYSTEM_CLIENT; Windows gives each its own. Names it gives as Windows does.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct Read {
  bool found = false;
  std::string name;
  long role = 0;
};

Read ReadControl(HWND hwnd) {
  Read read;
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&object)))) {
    return read;
  }
  read.found = true;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (object->get_accName(self, &name) == S_OK && name != nullptr) {
    read.name = WideToCp1252(std::wstring(name, SysStringLen(name)));
  }
  SysFreeString(name);
  VARIANT role;
  VariantInit(&role);
  if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) read.role = role.lVal;
  VariantClear(&role);
  object->Release();
  return read;
}

}  // namespace

int CompareWithReader(const forms::win32::Win32Backend& backend, const forms::Form& form,
                      std::ostream& out) {
  int count = 0;
  if (!form.Visible()) return 0;
  for (const forms::Component* component : form.Components()) {
    const auto* control = dynamic_cast<const forms::Control*>(component);
    HWND hwnd = control != nullptr ? backend.NativeWindow(*control) : nullptr;
    if (hwnd == nullptr || !control->Visible()) continue;
    const Read read = ReadControl(hwnd);
    const std::string name = ExpectedReaderName(*control);
    const bool focusable = control->TabStop() && control->Enabled();
    if (!read.found) {
      out << form.Name() << "." << control->Name() << ": no accessible object\n";
      ++count;
      continue;
    }
    if (!name.empty() && read.name != name) {
      out << form.Name() << "." << control->Name() << ": read as \"" << read.name << "\", not \""
          << name << "\"\n";
      ++count;
    }
    if (focusable && read.name.empty()) {
      out << form.Name() << "." << control->Name() << ": takes the focus without a name\n";
      ++count;
    }
    const bool generic = read.role == ROLE_SYSTEM_CLIENT && UnderWine();
    if (read.role != ExpectedRole(*control) && !generic) {
      out << form.Name() << "." << control->Name() << ": role " << read.role << ", not "
          << ExpectedRole(*control) << "\n";
      ++count;
    }
  }
  return count;
}

}  // namespace kst_test
