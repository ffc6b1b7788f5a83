// The billing screen of every module but garments: its grid follows the module setup of the
// workspace and the cashier's column choice.
import { useEffect, useMemo, useState } from 'react';
import { platform } from '../../platform';
import { apiClient } from '../../session/serviceClient';
import type { TerminalServices } from '../../session/terminalServices';
import { BillingScreenLayout } from './BillingScreenLayout';
import type { CartLine } from '../../money/cartLine';
import { CORE_COLUMNS, columnWidth, gridColumns, lineFieldText, menuColumns } from './universalColumns';
import { useBillingController, type BillingControllerOptions } from '../controller/useBillingController';
import { useUniversalColumns } from './useUniversalColumns';

export interface UniversalBillingScreenProps {
  services?: TerminalServices;
  controllerOptions?: BillingControllerOptions;
}

const NUMBER_WIDTH = 42;
const ACTION_WIDTH = 46;
const UNIVERSAL_SALES_PATH = '/universal/sales';
const LEFT_ALIGNED = ['name', 'brand'];

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const follow = () => setWidth(window.innerWidth);
    window.addEventListener('resize', follow);
    return () => window.removeEventListener('resize', follow);
  }, []);
  return width;
}

const cartLineText = (line: CartLine, id: string) => lineFieldText(line as unknown as Record<string, unknown>, id);

export function UniversalBillingScreen(props: UniversalBillingScreenProps) {
  const [services] = useState(() => props.services ?? { platform: platform(), client: apiClient });
  const controller = useBillingController(services, props.controllerOptions);
  const { columns, loading, toggle } = useUniversalColumns(services);
  const windowWidth = useWindowWidth();
  // The same list while the choice and the width stand, so the grid's lines need not redraw.
  const shownColumns = useMemo(() => gridColumns(columns).map(({ id, label }) => ({
    id, header: label, width: columnWidth(id, windowWidth), align: LEFT_ALIGNED.includes(id) ? 'left' as const : 'center' as const,
  })), [columns, windowWidth]);
  const columnEntries = useMemo(() => menuColumns(columns).map(({ id, label, custom }) => ({
    id, label, custom, locked: CORE_COLUMNS.includes(id), checked: columns.visibleColumns.includes(id),
  })), [columns]);

  return (
    <BillingScreenLayout
      testId="universal-billing-screen"
      controller={controller}
      services={services}
      grid={{
        columns: shownColumns,
        numberWidth: NUMBER_WIDTH,
        actionWidth: ACTION_WIDTH,
        fixedLayout: true,
        loading,
        fieldText: cartLineText,
      }}
      search={{
        draftsBasePath: UNIVERSAL_SALES_PATH,
        columnEntries,
        onToggleColumn: toggle,
        addNewDisabled: loading,
      }}
      quickAddColumns={columns.purchasePopupColumns}
    />
  );
}
