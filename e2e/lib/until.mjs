// Waits for a state the test cannot be told of: asks `check` until it answers something true
// (which it answers) or the time runs out.
export async function until(what, check, timeoutMs = 60000, everyMs = 200) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
}
