import { useState, type FormEvent } from 'react';
import Button from '@mui/material/Button';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';

interface PlaceholderFormProps<Name extends string> {
  /** Field names with their labels, in display order. */
  fields: [Name, string][];
  initial: Record<Name, string>;
  submitLabel: string;
  onSubmit(values: Record<Name, string>): void;
}

export function PlaceholderForm<Name extends string>({ fields, initial, submitLabel, onSubmit }: PlaceholderFormProps<Name>) {
  const [values, setValues] = useState(initial);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit(values);
  };
  return (
    <Stack component="form" onSubmit={submit} sx={{ gap: 2, mb: 2 }}>
      {fields.map(([name, label]) => (
        <TextField
          key={name}
          label={label}
          size="small"
          value={values[name]}
          onChange={(event) => setValues({ ...values, [name]: event.target.value })}
        />
      ))}
      <Button type="submit" variant="contained">
        {submitLabel}
      </Button>
    </Stack>
  );
}
