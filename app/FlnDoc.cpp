/*
 * Keeps the script page's text model and decides what a closing program or a recovery copy does
 * with it. The constructor subscribes m_changes to the text model so that each edit sets a flag.
 * RefreshRecoverySnapshot waits for edits to rest, then encodes the text a slice per call and
 * hands it to the copy through SetSnapshot, which clears the change state. The final release of an
 * automation object tells the application, which may then end.
 */
#include "app/FlnDoc.h"

#include "app/FlnApp.h"
#include "app/ScriptRecovery.h"
#include "res/Formulon.h"


const CLSID CLSID_FlnDocument = { 0x95998540, 0x5789, 0x11D5, { 0x96, 0x53, 0xB7, 0xE6, 0xBD, 0xCD, 0x62, 0x0B } };

COleObjectFactory& DocumentFactory()
{
    static COleObjectFactory factory(CLSID_FlnDocument, RUNTIME_CLASS(CFlnDoc), TRUE, L"FLN.Document");
    return factory;
}

IMPLEMENT_DYNCREATE(CFlnDoc, CDocument)

BEGIN_DISPATCH_MAP(CFlnDoc, CDocument)
    DISP_FUNCTION(CFlnDoc, "TestFLNFkt", TestFLNFkt, VT_R8, VTS_R8)
END_DISPATCH_MAP()

CFlnDoc::CFlnDoc()
{
    // The OLE lock taken here is released in the destructor, so the application is held while a
    // document lives.
    EnableAutomation();
    AfxOleLockApp();
    m_edit.AddObserver(&m_changes);
}

CFlnDoc::~CFlnDoc()
{
    m_edit.RemoveObserver(&m_changes);
    AfxOleUnlockApp();
}

void CFlnDoc::OnFinalRelease()
{
    CDocument::OnFinalRelease();
    if (CFlnApp* app = GetFlnApp())
        app->OnAutomationObjectGone();
}

BOOL CFlnDoc::IsModified()
{
    return m_edit.IsModified();
}

BOOL CFlnDoc::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString question;
    question.LoadString(IDS_SAVE_SCRIPT_QUESTION);
    switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        // With no saver plugged in, "Yes" counts as failure and the close is cancelled.
        return m_saveScript && m_saveScript();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

std::optional<std::string> CFlnDoc::ChangedScriptText()
{
    if (!IsModified())
        return std::nullopt;
    CString text;
    m_edit.GetAllText(text);
    return text.ToUtf8();
}

void CFlnDoc::KeepChangedScriptForRecovery(RecoveryCopyOnce& copy)
{
    copy.Keep(ChangedScriptText());
}

DWORD CFlnDoc::RefreshRecoverySnapshot(RecoveryCopyOnce& copy, DWORD now)
{
    if (!ChangedSinceSnapshot())
        return 0;
    // Encoding the whole script costs in proportion to it: while the user types it waits for a rest.
    if (std::exchange(m_changes.changed, false) || !m_changesNoted) {
        m_changesNoted = true;
        m_lastChange = now;
        m_encoding.reset();
    }
    // Unsigned subtraction: lastChange 400 and now 1000 give rested 600, so the call returns 400.
    const DWORD rested = now - m_lastChange;
    if (rested < SnapshotRestMs)
        return SnapshotRestMs - rested;
    if (!IsModified()) {
        SetSnapshot(copy, std::nullopt);
        return 0;
    }
    if (!m_encoding)
        m_encoding.emplace(m_edit);
    // False means slices remain, so the caller asks again after SnapshotSliceGapMs.
    if (!m_encoding->EncodeSlice())
        return SnapshotSliceGapMs;
    SetSnapshot(copy, m_encoding->Take());
    return 0;
}

bool CFlnDoc::ChangedSinceSnapshot()
{
    // The modified-state comparison catches a save that left the text unchanged.
    return m_changes.changed || m_changesNoted || (IsModified() != FALSE) != m_snapshotModified;
}

void CFlnDoc::TakeRecoverySnapshot(RecoveryCopyOnce& copy)
{
    if (ChangedSinceSnapshot())
        SetSnapshot(copy, ChangedScriptText());
}

void CFlnDoc::SetSnapshot(RecoveryCopyOnce& copy, std::optional<std::string> text)
{
    m_changes.changed = false;
    m_changesNoted = false;
    m_encoding.reset();
    m_snapshotModified = IsModified() != FALSE;
    copy.SetSnapshot(std::move(text));
}

bool CFlnDoc::ChangeNote::QueryGuid(divuzura::foundation::GUID_REF guid, void** object)
{
    // Matches the GUID by address, not by value.
    if (&guid == &divuzura::foundation::IID_IObserver) {
        *object = static_cast<IObserver*>(this);
        return true;
    }
    return false;
}
