// What the shift's dialogs share when the cashier confirms: one attempt at a time, and a failure
// shown in the dialog with the dialog kept open, its fields as typed.
import { useCallback, useState } from 'react';

export function useDialogSubmit() {
  const [problem, setProblem] = useState('');
  const [busy, setBusy] = useState(false);
  /** Runs the work; once it succeeds, `cleared` empties the fields for the next use. */
  const submit = useCallback(async (work: () => Promise<void>, cleared: () => void) => {
    setBusy(true);
    try {
      await work();
      cleared();
      setProblem('');
    } catch (failure) {
      setProblem(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy(false);
    }
  }, []);
  return { problem, setProblem, busy, submit };
}
