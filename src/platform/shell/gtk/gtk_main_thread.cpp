#include "platform/shell/gtk/gtk_main_thread.h"

#include <glib.h>

namespace zantel_lib::platform::shell {

namespace {

struct Queued {
  Task task;
  std::shared_ptr<std::atomic<bool>> stopped;
};

gboolean run_queued(gpointer data) {
  auto* queued = static_cast<Queued*>(data);
  if (!queued->stopped->load()) run_task(queued->task);
  return G_SOURCE_REMOVE;
}

void free_queued(gpointer data) {
  delete static_cast<Queued*>(data);
}

}  // namespace

GtkMainThread::GtkMainThread() : thread_(std::this_thread::get_id()) {}

void GtkMainThread::post(Task task) {
  if (stopped_->load()) return;  // the task, and any call it holds, is dropped here
  // Sources of one priority run in the order they were added, so tasks keep their order.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, new Queued{std::move(task), stopped_}, free_queued);
}

bool GtkMainThread::is_current() const {
  return std::this_thread::get_id() == thread_;
}

void GtkMainThread::stop() {
  stopped_->store(true);
  // Frees what is still queued; a dropped call's answer finds the thread stopped and goes nowhere.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace zantel_lib::platform::shell
