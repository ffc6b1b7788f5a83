// Ways out of the billing screen (another store, sign-out) ask the screen first whether the bill
// on it may go: the screen answers, asking the cashier when the bill has lines.
type LeaveCheck = () => Promise<boolean>;

let check: LeaveCheck | null = null;

/** The billing screen says how to ask; answers the function that takes it back. */
export function guardBillOnScreen(leaveCheck: LeaveCheck): () => void {
  check = leaveCheck;
  return () => {
    if (check === leaveCheck) check = null;
  };
}

/** True when there is no bill on screen, or the cashier agreed to discard it. */
export function mayLeaveBillOnScreen(): Promise<boolean> {
  return check ? check() : Promise.resolve(true);
}
