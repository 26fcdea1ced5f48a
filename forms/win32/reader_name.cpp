/*
 * Replaces the accessible object that a standard control gives screen readers. Attach installs a
 * comctl32 subclass on the control, with this ReaderName as its data. Procedure then answers
 * WM_GETOBJECT for the client object, whenever a name, role, description or value of ours is set,
 * by wrapping the system's standard object in NamedAccessible together with a copy of those
 * values. Everything else, list items included, goes to the standard object. The description is
 * dropped when the control loses the focus, and the subclass removes itself when the window is
 * destroyed.
 */
#include "forms/win32/reader_name.h"

#include <commctrl.h>
#include <oleacc.h>

#include <utility>

namespace forms::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 0x4B53;  // one subclass of ours per control

// Only the control itself is ours. Any other child id names one of its items, such as a list's
// entries, and the system answers for those.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// A copy of text of ours for the reader.
HRESULT OwnText(const std::wstring& text, BSTR* out) {
  // The string is allocated anew for each call, since the caller owns and frees the returned BSTR.
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// What the control reads as where it is ours, copied when asked for.
struct ReaderName::Own {
  std::wstring name;
  // A role of 0 leaves the role to the system, just as an empty string leaves a text field to it.
  long role;
  std::wstring description;
  std::wstring value;
};

namespace {

// The system's object for the control, but for its own name, role,
// description and value where given; its items (a list's) and everything
// else are the system's. A COM object ends through Release, never through
// its interface's destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class NamedAccessible final : public IAccessible {
 public:
  // The wrapper takes its own reference on the standard object, which the destructor releases. Its
  // count starts at 1 for its creator, who must Release it once.
  NamedAccessible(IAccessible* standard, ReaderName::Own own)
      : standard_(standard), own_(std::move(own)) {
    standard_->AddRef();
  }
  NamedAccessible(const NamedAccessible&) = delete;
  NamedAccessible& operator=(const NamedAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // IUnknown and IDispatch also answer with this object, so a reader that asks for either still
    // reaches our name and role.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return standard_->QueryInterface(riid, object);  // enumeration of items, the window
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const auto left = static_cast<ULONG>(InterlockedDecrement(&references_));
    if (left == 0) delete this;
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(riid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument) override {
    return standard_->Invoke(id, riid, locale, flags, params, result, exception, argument);
  }

  // IAccessible: the name and the role of the control itself are ours.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // An empty name of ours leaves the system's name, which it takes from the window text.
    if (!IsSelf(child) || own_.name.empty()) return standard_->get_accName(child, name);
    return OwnText(own_.name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child) || own_.role == 0) return standard_->get_accRole(child, role);
    if (role == nullptr) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = own_.role;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!IsSelf(child) || own_.value.empty()) return standard_->get_accValue(child, value);
    return OwnText(own_.value, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!IsSelf(child) || own_.description.empty())
      return standard_->get_accDescription(child, description);
    return OwnText(own_.description, description);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return standard_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  // The destructor is private so that only Release, at a count of 0, can end the object.
  ~NamedAccessible() { standard_->Release(); }

  IAccessible* standard_;
  // The values are a snapshot taken when the object was made. A later SetDescription or SetValue
  // reaches readers only through a fresh WM_GETOBJECT.
  const ReaderName::Own own_;
  LONG references_ = 1;
};
#pragma GCC diagnostic pop

}  // namespace

// Attaching a different control first unhooks the old one. Attaching the same control keeps its
// one subclass and changes only the name and role. If SetWindowSubclass fails, control_ stays null
// and nothing is hooked.
void ReaderName::Attach(HWND control, std::wstring name, long role) {
  if (control != control_) Detach();
  name_ = std::move(name);
  role_ = role;
  if (control_ == nullptr && control != nullptr &&
      SetWindowSubclass(control, Procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    control_ = control;
  }
}

void ReaderName::Detach() {
  // When no control is hooked, this only clears the handle, so it can run after the WM_NCDESTROY
  // cleanup and again from the destructor.
  if (control_ != nullptr) RemoveWindowSubclass(control_, Procedure, kSubclassId);
  control_ = nullptr;
}

LRESULT CALLBACK ReaderName::Procedure(HWND hwnd, UINT msg, WPARAM w_param, LPARAM l_param,
                                       UINT_PTR /*id*/, DWORD_PTR self) {
  auto* reader = reinterpret_cast<ReaderName*>(self);
  // lParam is cut to LONG because OBJID_CLIENT is a negative 32-bit id that the full-width
  // parameter would not equal. With nothing of ours set, the message goes to the control
  // unchanged.
  if (msg == WM_GETOBJECT && static_cast<LONG>(l_param) == OBJID_CLIENT &&
      (!reader->name_.empty() || reader->role_ != 0 || !reader->description_.empty() ||
       !reader->value_.empty())) {
    IAccessible* standard = nullptr;
    // If the standard object cannot be made, the message falls through to the control's own
    // handling.
    if (SUCCEEDED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, IID_IAccessible,
                                            reinterpret_cast<void**>(&standard)))) {
      auto* named = new NamedAccessible(
          standard, Own{reader->name_, reader->role_, reader->description_, reader->value_});
      // The wrapper holds its own reference to the standard object, so the one from
      // CreateStdAccessibleObject is given back.
      standard->Release();
      // LresultFromObject adds the reference the reader will hold. Dropping the creator's
      // reference then leaves the wrapper alive only as long as the reader needs it.
      const LRESULT result = LresultFromObject(IID_IAccessible, w_param, named);
      named->Release();
      return result;
    }
  }
  // The description is cleared before the control handles the message, so a WM_GETOBJECT after the
  // focus returns reads no description of ours.
  if (msg == WM_KILLFOCUS) reader->description_.clear();
  // WM_NCDESTROY is the window's last message. The subclass comes off here, and the handle is
  // forgotten so that Detach does not touch a destroyed window.
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, Procedure, kSubclassId);
    reader->control_ = nullptr;
  }
  return DefSubclassProc(hwnd, msg, w_param, l_param);
}

}  // namespace forms::win32
