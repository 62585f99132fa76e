/*
 * Implements observer notification, interface queries and the transaction model's undo and redo
 * bookkeeping. A model holds one reference per observer entry, taken in AddObserver and returned
 * on removal or destruction. Do executes a command and Log records it; Undo and Redo pop a command
 * from one stack and push it onto the other, deleting any command a Push hands back.
 */
#include "framework/Mvc.h"

namespace divuzura::foundation {

void NotifyObservers(ObserverArray& observers, ISubject* subject, IObserver* sender, IMessage* message)
{
    Iterator_T<IObserver*> it(&observers);
    for (it.First(); IObserver* observer = it.Get(); it.Next()) {
        if (observer != sender)
            observer->OnUpdate(subject, message);
    }
}

bool CMvcCommand::QueryGuid(GUID_REF guid, void** object)
{
    // Interfaces match by address, so only the shared IID_IMessage object succeeds, never an equal
    // name.
    if (&guid == &IID_IMessage) {
        *object = static_cast<IMessage*>(this);
        return true;
    }
    *object = nullptr;
    return false;
}

CMvcModel::~CMvcModel()
{
    // Returns the reference AddObserver took for each entry.
    for (int i = m_observers.GetCount() - 1; i >= 0; --i)
        m_observers[i]->Release();
    m_observers.RemoveAll();
}

bool CMvcModel::QueryGuid(GUID_REF guid, void** object)
{
    if (&guid == &IID_ISubject || &guid == &IID_IQueryGuid) {
        *object = static_cast<ISubject*>(this);
        return true;
    }
    if (&guid == &IID_IRefCount) {
        *object = static_cast<IRefCount*>(this);
        return true;
    }
    *object = nullptr;
    return false;
}

void CMvcModel::AddObserver(IObserver* observer)
{
    if (!observer)
        return;
    observer->AddRef();
    m_observers.Add(observer);
}

void CMvcModel::RemoveObserver(IObserver* observer)
{
    // Walking backward lets RemoveAt shift only visited entries; an observer added twice is
    // removed and released twice.
    for (int i = m_observers.GetCount() - 1; i >= 0; --i) {
        if (m_observers[i] == observer) {
            m_observers.RemoveAt(i);
            observer->Release();
        }
    }
}

void CMvcModel::UpdateAllObservers(IObserver* exclude, IMessage* message)
{
    // Walk a copy: an observer may leave the list while it is being told.
    ObserverArray observers;
    observers.Copy(m_observers);
    NotifyObservers(observers, this, exclude, message);
}

MvcTransactionModel::MvcTransactionModel()
{
    SetHistorySize(DefaultHistorySize);
}

MvcTransactionModel::~MvcTransactionModel()
{
    ClearStack(m_history);
    ClearStack(m_redo);
}

void MvcTransactionModel::ClearStack(CCStack_T<CMvcCommand*>& stack)
{
    while (CMvcCommand* command = stack.Pop())
        delete command;
}

void MvcTransactionModel::Reset()
{
    ClearStack(m_history);
    ClearStack(m_redo);
}

void MvcTransactionModel::SetHistorySize(int size)
{
    m_history.SetCapacity(size);
    m_redo.SetCapacity(size);
}

LONG MvcTransactionModel::Log(CMvcCommand* command)
{
    // Push hands back the oldest command when the history is full; OnDiscard sees it before it is
    // deleted.
    if (CMvcCommand* oldest = m_history.Push(command)) {
        OnDiscard(oldest, TRUE);
        delete oldest;
    }
    // A newly logged step makes every undone step unreachable, so the redo stack is emptied.
    while (CMvcCommand* undone = m_redo.Pop()) {
        OnDiscard(undone, FALSE);
        delete undone;
    }
    return 1;
}

LONG MvcTransactionModel::Do(CMvcCommand* command)
{
    // A command whose Execute fails is neither logged nor deleted here.
    if (!command->Execute())
        return 0;
    return Log(command);
}

CMvcCommand* MvcTransactionModel::Undo()
{
    CMvcCommand* command = m_history.Pop();
    if (!command)
        return nullptr;
    // Trace: an undoable step whose Unexecute fails but stays undoable returns to the history and
    // Undo gives null; one that fails and clears its flag, or was never undoable, moves to redo
    // unrun.
    if (command->IsUndoable() && !UnexecuteStep(*command) && command->IsUndoable()) {
        // A step that failed and may be tried again is still done; one that no longer can be
        // undone is passed over.
        delete m_history.Push(command);
        return nullptr;
    }
    delete m_redo.Push(command);
    if (!command->IsUndoable())
        return Undo();
    return command;
}

CMvcCommand* MvcTransactionModel::Redo()
{
    CMvcCommand* command = m_redo.Pop();
    if (!command)
        return nullptr;
    if (command->IsUndoable() && !ExecuteStep(*command) && command->IsUndoable()) {
        delete m_redo.Push(command);
        return nullptr;
    }
    delete m_history.Push(command);
    if (!command->IsUndoable())
        return Redo();
    return command;
}

} // namespace divuzura::foundation
