/*
 * Forwards the window's key and mouse messages to the global keyboard controller and mouse queue,
 * and creates and deletes the objects behind both globals. Each forwarder tests its global first,
 * so mouse input without a queue is dropped too. Where a scheduler exists, a task polls the
 * manager.
 */
#include "app/input_port.h"

#include "input/controller_manager.h"
#include "input/mouse_queue.h"

namespace app {

void ControllerInputPort::CreateMouseQueue() {
  if (!input::g_MouseQueue) input::g_MouseQueue = new input::MouseQueue();
}

void ControllerInputPort::DeleteMouseQueue() {
  delete input::g_MouseQueue;
  input::g_MouseQueue = nullptr;
}

bool ControllerInputPort::MouseQueueExists() { return input::g_MouseQueue != nullptr; }

// Coordinates keep only their low 16 bits, signed: -5 stays -5, but 70000 would arrive as 4464.
void ControllerInputPort::MousePush(uint32_t message, uintptr_t wparam, int x, int y) {
  if (input::g_MouseQueue)
    input::g_MouseQueue->Push(message, static_cast<uint32_t>(wparam), static_cast<int16_t>(x), static_cast<int16_t>(y));
}

void ControllerInputPort::OnKeyDown(uintptr_t wparam, intptr_t lparam) {
  if (input::ControllerManager* m = input::g_ControllerManager)
    m->Keyboard().OnKeyDown(static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam));
}

void ControllerInputPort::OnKeyUp(uintptr_t wparam, intptr_t lparam) {
  if (input::ControllerManager* m = input::g_ControllerManager)
    m->Keyboard().OnKeyUp(static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam));
}

void ControllerInputPort::ReleaseAllKeys() {
  if (input::ControllerManager* m = input::g_ControllerManager) m->Keyboard().ReleaseAllKeys();
}

namespace {

void PollControllers(void* manager, uint32_t /*argument*/, uint32_t /*frame*/) {
  input::ControllerManager::PollTask(static_cast<input::ControllerManager*>(manager));
}

}  // namespace

// A repeated call returns before CreateTask, so a manager never gets a second task, nor a first
// one later if it was made without a scheduler.
void ControllerInputPort::CreateControllerManager() {
  if (input::g_ControllerManager) return;
  input::g_ControllerManager = new input::ControllerManager();
  if (!core::TaskMan::initialised()) return;  // no scheduler: the owner polls by hand
  controllers_task_ = core::TaskMan::CreateTask("Controllers", core::kTaskRender, kControllersModeMask,
                                                kControllersPriority, true, &PollControllers,
                                                input::g_ControllerManager, 0);
}

// The task goes first because it holds the raw manager pointer and would otherwise poll a deleted
// object.
void ControllerInputPort::DestroyControllerManager() {
  core::TaskMan::DestroyTask(controllers_task_);
  controllers_task_ = nullptr;
  delete input::g_ControllerManager;
  input::g_ControllerManager = nullptr;
}

}  // namespace app
