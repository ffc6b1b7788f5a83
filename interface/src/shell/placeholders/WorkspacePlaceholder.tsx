import { useNavigate } from 'react-router';
import { storeWorkspace } from '../../session/sessionStore';
import { PlaceholderForm } from './PlaceholderForm';
import { PlaceholderPage } from './PlaceholderPage';
import { SessionActions } from './SessionActions';

export function WorkspacePlaceholder() {
  const navigate = useNavigate();
  return (
    <PlaceholderPage title="Choose a workspace">
      <PlaceholderForm
        fields={[
          ['storeId', 'Store id'],
          ['storeName', 'Store name'],
          ['moduleCode', 'Module code'],
        ]}
        initial={{ storeId: '', storeName: '', moduleCode: '' }}
        submitLabel="Use workspace"
        onSubmit={({ storeId, storeName, moduleCode }) => {
          storeWorkspace(storeId, storeName, moduleCode);
          navigate('/billing');
        }}
      />
      <SessionActions />
    </PlaceholderPage>
  );
}
