#include "forms/gtk/event_source.h"

#include <gdk/gdk.h>

#include <climits>

namespace forms::gtk {
namespace {

// Ticks wait for drawing as WM_TIMER waits for WM_PAINT: a tick whose
// exchange fills its interval would otherwise be due again at once, and the
// window would stop drawing until the timer stops. Input and layout (on the
// frame clock with drawing) go first too; ticks still run back to back
// between frames.
constexpr gint kTickPriority = G_PRIORITY_DEFAULT_IDLE;
static_assert(kTickPriority > GDK_PRIORITY_REDRAW && kTickPriority > GDK_PRIORITY_EVENTS);

struct QueueGSource {
  GSource base;  // first: GLib allocates and frees the whole struct
  EventQueue* queue;
};

EventQueue& QueueOf(GSource* source) {
  return *reinterpret_cast<QueueGSource*>(source)->queue;
}

gboolean PrepareMessages(GSource* source, gint* timeout) {
  *timeout = -1;
  return QueueOf(source).HasMessages() ? TRUE : FALSE;
}

gboolean CheckMessages(GSource* source) {
  return QueueOf(source).HasMessages() ? TRUE : FALSE;
}

bool TickDue(EventQueue& queue, gint* timeout) {
  const std::optional<std::uint32_t> next = queue.TimeToNextTick();
  if (!next) {
    *timeout = -1;
    return false;
  }
  *timeout = *next > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<gint>(*next);
  return *next == 0;
}

gboolean PrepareTicks(GSource* source, gint* timeout) {
  return TickDue(QueueOf(source), timeout) ? TRUE : FALSE;
}

gboolean CheckTicks(GSource* source) {
  gint timeout = 0;
  return TickDue(QueueOf(source), &timeout) ? TRUE : FALSE;
}

gboolean Dispatch(GSource* source, GSourceFunc /*callback*/, gpointer /*data*/) {
  // One event per pass, so input and redrawing go on between them. A
  // message posted meanwhile still goes before a tick.
  QueueOf(source).DispatchOne();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs kMessageFuncs = {PrepareMessages, CheckMessages, Dispatch, nullptr, nullptr, nullptr};
GSourceFuncs kTickFuncs = {PrepareTicks, CheckTicks, Dispatch, nullptr, nullptr, nullptr};

GSource* Attach(GSourceFuncs* funcs, EventQueue& queue, gint priority, const char* name) {
  GSource* source = g_source_new(funcs, sizeof(QueueGSource));
  reinterpret_cast<QueueGSource*>(source)->queue = &queue;
  g_source_set_can_recurse(source, TRUE);
  g_source_set_priority(source, priority);
  g_source_set_name(source, name);
  g_source_attach(source, nullptr);
  return source;
}

void Detach(GSource* source) {
  g_source_destroy(source);
  g_source_unref(source);
}

}  // namespace

EventSource::EventSource(EventQueue& queue)
    : queue_(queue),
      messages_(Attach(&kMessageFuncs, queue_, G_PRIORITY_DEFAULT, "kst posted messages")),
      ticks_(Attach(&kTickFuncs, queue_, kTickPriority, "kst timer ticks")) {}

EventSource::~EventSource() {
  StopSkipping();
  Detach(ticks_);
  Detach(messages_);
}

void EventSource::SetTimeSkipper(std::function<void(std::uint32_t ms)> skip) {
  skip_ = std::move(skip);
  if (skip_) {
    StartSkipping();
  } else {
    StopSkipping();
  }
}

void EventSource::TimerArmed() {
  if (skip_) StartSkipping();
  Wake();
}

void EventSource::Wake() {
  g_main_context_wakeup(g_source_get_context(messages_));
}

void EventSource::StartSkipping() {
  // Lowest priority: only once input, redrawing and due events are done.
  if (skip_idle_ == 0) skip_idle_ = g_idle_add_full(G_PRIORITY_LOW, SkipTime, this, nullptr);
}

void EventSource::StopSkipping() {
  if (skip_idle_ != 0) g_source_remove(skip_idle_);
  skip_idle_ = 0;
}

gboolean EventSource::SkipTime(gpointer self) {
  auto* source = static_cast<EventSource*>(self);
  const std::optional<std::uint32_t> next = source->queue_.TimeToNextTick();
  if (!next) {
    // No timer runs: nothing to skip to until one is armed.
    source->skip_idle_ = 0;
    return G_SOURCE_REMOVE;
  }
  if (*next > 0) source->skip_(*next);
  return G_SOURCE_CONTINUE;
}

}  // namespace forms::gtk
