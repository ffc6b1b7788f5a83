// Screens wait on the real local service and a real database: under a loaded machine an answer
// can take longer than the testing library's default second, so waits for what the screen
// shows get the time a cashier's terminal would.
import { configure } from '@testing-library/dom';

configure({ asyncUtilTimeout: 10000 });
