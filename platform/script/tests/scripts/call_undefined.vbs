' A procedure's name that names no procedure (a typo) is called, in each form, as a variable that
' holds no object: a Type mismatch naming it. Under On Error Resume Next it sets Err and the
' script goes on with the next statement; without it, it stops the script at its line.
Sub Known(a)
    Host.Say "Known " & a
End Sub
Sub Expect(name, form)
    Check Err.Number & " " & Err.Description, "13 Type mismatch: '" & name & "'", form
    Err.Clear
End Sub
Dim value, object, list(1)
value = 5
On Error Resume Next
Call noSuchSub()
Expect "noSuchSub", "Call noSuchSub()"
noSuchSub
Expect "noSuchSub", "noSuchSub"
noSuchSub()
Expect "noSuchSub", "noSuchSub()"
Call noSuchSub
Expect "noSuchSub", "Call noSuchSub"
noSuchSub 1, 2
Expect "noSuchSub", "noSuchSub 1, 2"
Call noSuchSub(1)
Expect "noSuchSub", "Call noSuchSub(1)"
x = noSuchFunc(1)
Expect "noSuchFunc", "x = noSuchFunc(1)"
value
Expect "value", "value"
Call value()
Expect "value", "Call value()"
On Error GoTo 0
' Names that hold an object or an array, and real procedures, are still called as before.
Set object = New RegExp
object
list
Known 1
Call Known(2)
MsgBox "call forms: " & passed & " passed, " & failed & " failed"
  noSuchSub
Host.Say "not reached"
